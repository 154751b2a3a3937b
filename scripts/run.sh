#!/bin/bash
# Builds the Windows program and runs it under Wine, in the build's own Wine
# prefix (Chinese fonts and window settings already in place) and in the
# Chinese locale zh_CN.UTF-8 (made when the machine lacks it).
#
# With a display ($DISPLAY set): starts the program there and waits until it is
# closed. Without one: starts a virtual display and works as a Windows user
# "lilei" would, in the Downloads folder (C:\users\lilei\Downloads, filled
# with a few files of the MinGW-w64 runtime and a text file): loads the 32-bit
# libssp-0.dll through the real open-file dialog, opens the about box, tries
# the text file, loads the 64-bit C:\Windows\System32\version.dll, saves a
# screenshot of each window into build/screenshots, closes the program and
# checks that it ended with exit code 0.
#
#   bash scripts/run.sh --pictures   also shows the section, data directory,
#                                     export and import windows on
#                                     libssp-0.dll and copies the guide's
#                                     pictures into docs/
#   bash scripts/run.sh --web        builds the browser page marrowby.html
#                                     (preset web) and opens it in chromium;
#                                     without a display, headless chromium
#                                     loads it and the script says where it is
set -euo pipefail
pictures=0
[ "${1:-}" = --pictures ] && pictures=1
cd "$(dirname "$0")/.."
source scripts/packages.sh

if [ "${1:-}" = --web ]; then
    ensure_packages emscripten chromium cmake ninja-build
    cmake --preset web >/dev/null
    cmake --build --preset web
    page=$PWD/build/web/app/marrowby-web/marrowby.html
    browser=(chromium)
    # Chromium refuses to run as root inside its sandbox.
    [ "$(id -u)" = 0 ] && browser+=(--no-sandbox)
    if [ -n "${DISPLAY:-}" ]; then
        echo "opening $page"
        exec "${browser[@]}" "file://$page"
    fi
    # No display: the page is loaded headless; it is ready once its module
    # has started and drawn the main window.
    dom=$(mktemp)
    trap 'rm -f "$dom"' EXIT
    "${browser[@]}" --headless --disable-gpu --virtual-time-budget=10000 --dump-dom "file://$page" \
        >"$dom" 2>/dev/null
    if ! grep -q 'data-state="ready"' "$dom" || ! grep -q 'id="main-title"' "$dom"; then
        echo "run.sh: headless chromium did not start the page $page" >&2
        exit 1
    fi
    "${browser[@]}" --headless --disable-gpu --virtual-time-budget=10000 --window-size=1000,600 \
        --screenshot="$PWD/build/web/marrowby-page.png" "file://$page" >/dev/null 2>&1
    echo "headless chromium loaded the page: $page"
    echo "open it in a browser (file://$page), or copy the file anywhere: it needs nothing else"
    echo "what it showed: $PWD/build/web/marrowby-page.png"
    exit 0
fi

ensure_packages

cmake --preset windows >/dev/null
targets=(marrowby)
[ "$pictures" = 1 ] && targets+=(marrowby_show_window)
cmake --build --preset windows --target "${targets[@]}" -j "$(nproc)"

root=$PWD
program=$root/build/windows/app/marrowby/marrowby.exe
export WINEPREFIX=$root/build/windows/wineprefix

# Wine takes the ANSI code page (936) and the language of its own dialogs (the
# open-file dialog) from the locale: the program runs as on a Chinese Windows.
# A machine without the zh_CN.UTF-8 locale gets one of its own in build/locale.
# Only the program runs in it; the prefix is made in the caller's locale, as the
# tests make it.
chinese=(LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8)
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
    locales=$root/build/locale
    if [ ! -f "$locales/zh_CN.UTF-8/LC_CTYPE" ]; then
        mkdir -p "$locales"
        localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8"
    fi
    chinese+=(LOCPATH="$locales")
fi
in_chinese() { env "${chinese[@]}" "$@"; }

if [ -n "${DISPLAY:-}" ] && [ "$pictures" = 0 ]; then
    cmake/wine-prefix.sh setup "$WINEPREFIX"
    status=0
    in_chinese cmake/wine-run.sh "$program" || status=$?
    cmake/wine-prefix.sh teardown "$WINEPREFIX"
    echo "marrowby.exe ended with exit code $status"
    exit "$status"
fi

# ---- No display: a virtual one, and the program driven through its windows ----

shots=$root/build/screenshots
mkdir -p "$shots"
rm -f "$shots"/*.png


xvfb_pid=
program_pid=
cleanup() {
    cmake/wine-prefix.sh teardown "$WINEPREFIX" 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$display_file")"
rm -f "$display_file"
echo "virtual display $DISPLAY"

# Wine names the profile folder after USER when it makes the prefix: the
# pictures show C:\users\lilei, not the builder's own name, in a prefix of
# their own (the shell finds a user's folders only in the prefix made for
# that user).
export USER=lilei LOGNAME=lilei
export WINEPREFIX=$root/build/windows/wineprefix-$USER
cmake/wine-prefix.sh setup "$WINEPREFIX"

# A Downloads folder as a Windows user has one: a few DLLs and a text file.
downloads=$WINEPREFIX/drive_c/users/$USER/Downloads
rm -rf "$downloads"
mkdir -p "$downloads"
sample=$(ls /usr/lib/gcc/i686-w64-mingw32/*-posix/libssp-0.dll | sort -V | tail -n 1)
cp "$sample" "$downloads/"
for extra in /usr/i686-w64-mingw32/lib/zlib1.dll /usr/i686-w64-mingw32/lib/libwinpthread-1.dll; do
    if [ -f "$extra" ]; then cp "$extra" "$downloads/"; fi
done
echo "This is a text file, not a PE image." >"$downloads/notes.txt"
wide_sample=C:\\Windows\\System32\\version.dll

fail() {
    echo "run.sh: $*" >&2
    import -window root "$shots/failure.png" 2>/dev/null && echo "screen at the time: $shots/failure.png" >&2
    exit 1
}

# The window with exactly this title, once it is visible.
wait_window() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
        if [ -n "$id" ]; then
            sleep 0.3 # let it finish drawing
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window \"$1\" appeared"
}

wait_gone() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "window \"$1\" did not close"
}

shoot() { # window, file name
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/$2"
    echo "screenshot: $shots/$2"
}

# Clicks the point (x, y), in dialog units, of the main window's client area.
# Wine draws the frame itself: a 3-pixel border and a 19-pixel caption; the
# window is 347 by 214 dialog units inside them.
click_main() {
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$main")"
    local px=$((X + 3 + ($1 * (WIDTH - 6) + 173) / 347))
    local py=$((Y + 3 + 19 + ($2 * (HEIGHT - 25) + 107) / 214))
    xdotool mousemove "$px" "$py" click 1
}

# Keys go to the window under the pointer (the virtual display has no window
# manager to give focus).
focus() {
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    xdotool windowfocus --sync "$1" 2>/dev/null || true
}

choose_file() { # a name in the Downloads folder, or a Windows path
    click_main 305 33 # "打开文件"
    local dialog
    dialog=$(wait_window "打开文件")
    [ -n "${2:-}" ] && shoot "$dialog" "$2"
    focus "$dialog"
    xdotool type --delay 5 "$1"
    xdotool key Return
    wait_gone "打开文件"
}

# Started in the Downloads folder, which the open-file dialog then shows.
(cd "$downloads" && in_chinese "$root/cmake/wine-run.sh" "$program" >/dev/null 2>&1) &
program_pid=$!

main=$(wait_window "PE文件分析器")
shoot "$main" 01-main-window.png

choose_file libssp-0.dll 02-open-file-dialog.png
sleep 0.5
shoot "$main" 03-main-window-loaded.png
echo "loaded libssp-0.dll from the Downloads folder"

click_main 305 161 # "关于..."
about=$(wait_window "关于Marrowby")
shoot "$about" 04-about-box.png
focus "$about"
xdotool key Return # Enter closes the about box
wait_gone "关于Marrowby"

choose_file notes.txt
message=$(wait_window "消息")
shoot "$message" 05-invalid-pe-message.png
focus "$message"
xdotool key Return
wait_gone "消息"
sleep 0.3
shoot "$main" 06-main-window-after-invalid-file.png

choose_file "$wide_sample"
sleep 0.5
shoot "$main" 07-main-window-64-bit.png
echo "loaded $wide_sample"

click_main 305 184 # "退出"
status=0
wait "$program_pid" || status=$?
program_pid=
if [ "$status" -ne 0 ]; then
    fail "marrowby.exe ended with exit code $status"
fi
echo "marrowby.exe ended with exit code 0"

[ "$pictures" = 1 ] || exit 0

# ---- The guide's pictures ----------------------------------------------------------
# The other windows, each shown on libssp-0.dll by marrowby_show_window (the
# import window with module row 1, KERNEL32.dll, selected), then the
# pictures copied into docs/ under the names the guides use.
show_window=$root/build/windows/tools/art/marrowby_show_window.exe
show() { # WINDOW, title, file name, row
    (cd "$downloads" &&
        in_chinese "$root/cmake/wine-run.sh" "$show_window" "$1" libssp-0.dll 4 "${4:-0}" \
            >/dev/null 2>&1) &
    local shown_pid=$! window
    window=$(wait_window "$2")
    sleep 0.5
    shoot "$window" "$3"
    wait "$shown_pid" || fail "marrowby_show_window $1 failed"
}
show sections "段表" 08-section-window.png
show data-directory "数据目录" 09-data-directory-window.png
show exports "导出符号表" 10-export-window.png
show imports "导入符号表" 11-import-window.png 1

copy() { cp "$shots/$1" "$root/docs/$2" && echo "docs/$2"; }
copy 02-open-file-dialog.png open-file-dialog.png
copy 03-main-window-loaded.png main-window.png
copy 04-about-box.png about-box.png
copy 05-invalid-pe-message.png invalid-pe-message.png
copy 07-main-window-64-bit.png main-window-64-bit.png
copy 08-section-window.png section-window.png
copy 09-data-directory-window.png data-directory-window.png
copy 10-export-window.png export-window.png
copy 11-import-window.png import-window.png
