#!/bin/bash
# Builds the Windows program and runs it under Wine, in the build's own Wine
# prefix (Chinese fonts and window settings already in place) and in the
# Chinese locale zh_CN.UTF-8 (made when the machine lacks it).
#
# With a display ($DISPLAY set): starts the program there and waits until it is
# closed. Without one: starts a virtual display, loads a sample DLL through the
# real open-file dialog, opens the about box, tries a file that is not a PE
# image, saves a screenshot of each window into build/screenshots, closes the
# program and checks that it ended with exit code 0.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages

cmake --preset windows >/dev/null
cmake --build --preset windows --target marrowby -j "$(nproc)"

root=$PWD
program=$root/build/windows/marrowby.exe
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

if [ -n "${DISPLAY:-}" ]; then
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

sample=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/kernel32.dll
[ -f "$sample" ] || sample=$program
not_pe=$shots/not-a-pe-file.txt
echo "This is a text file, not a PE image." >"$not_pe"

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

cmake/wine-prefix.sh setup "$WINEPREFIX"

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

choose_file() { # Linux path
    click_main 305 33 # "打开文件"
    local dialog
    dialog=$(wait_window "打开文件")
    [ -n "${2:-}" ] && shoot "$dialog" "$2"
    focus "$dialog"
    xdotool type --delay 5 "Z:${1//\//\\}"
    xdotool key Return
    wait_gone "打开文件"
}

in_chinese cmake/wine-run.sh "$program" >/dev/null 2>&1 &
program_pid=$!

main=$(wait_window "PE文件分析器")
shoot "$main" 01-main-window.png

choose_file "$sample" 02-open-file-dialog.png
sleep 0.5
shoot "$main" 03-main-window-loaded.png
echo "loaded $sample"

click_main 305 161 # "关于..."
about=$(wait_window "关于Marrowby")
shoot "$about" 04-about-box.png
focus "$about"
xdotool key Return # Enter closes the about box
wait_gone "关于Marrowby"

choose_file "$not_pe"
message=$(wait_window "消息")
shoot "$message" 05-invalid-pe-message.png
focus "$message"
xdotool key Return
wait_gone "消息"
sleep 0.3
shoot "$main" 06-main-window-after-invalid-file.png

click_main 305 184 # "退出"
status=0
wait "$program_pid" || status=$?
program_pid=
if [ "$status" -ne 0 ]; then
    fail "marrowby.exe ended with exit code $status"
fi
echo "marrowby.exe ended with exit code 0"
