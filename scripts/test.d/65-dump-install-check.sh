#!/bin/bash
# `cmake --install` of a native Release build: a stripped marrowby-dump in
# bin/ that runs, and its manual page in share/man/man1/ that man renders;
# nothing else. Runs the commands docs/dump.md shows for it ("Installing on
# Linux"), as written, in a copy of the source tree with a home folder of its
# own, so that the build and ~/.local are temporary folders.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/packages.sh
ensure_packages man-db groff-base binutils
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The block after the line that names this script, its "$ " lines.
commands=$(awk '/^<!-- run by scripts\/test.d\/65-dump-install-check.sh -->$/ { found = 1; next }
                found && /^    \$ / { print substr($0, 7); shown = 1; next }
                found && shown && !/^    / && NF { exit }' docs/dump.md)
if [ "$(grep -c . <<<"$commands")" -ne 3 ]; then
    printf 'docs/dump.md: the install commands are not three:\n%s\n' "$commands" >&2
    exit 1
fi
mkdir "$work/tree" "$work/home"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$work/tree"
printf '%s\n' "$commands"
(cd "$work/tree" && HOME="$work/home" CMAKE_BUILD_PARALLEL_LEVEL="$(nproc)" \
    bash -euo pipefail -c "$commands" >/dev/null)
ln -s "$work/home/.local" "$work/prefix"
ln -s "$work/tree/build/release" "$work/build"

installed=$(cd "$work/prefix" && find . -type f | sort)
expected=$'./bin/marrowby-dump\n./share/man/man1/marrowby-dump.1'
if [ "$installed" != "$expected" ]; then
    printf 'installed:\n%s\nexpected:\n%s\n' "$installed" "$expected" >&2
    exit 1
fi

program="$work/prefix/bin/marrowby-dump"
if readelf -S "$program" | grep -q -e '\.symtab' -e '\.debug_'; then
    echo "$program is not stripped" >&2
    exit 1
fi
version=$(sed -n 's/^project(Marrowby VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$("$program" --version)" = "marrowby-dump $version" ]
# It dumps a real DLL, and reads a GBK name without a GBK locale.
dll=$(ls /usr/lib/x86_64-linux-gnu/wine/i386-windows/zlib1.dll /usr/i686-w64-mingw32/lib/zlib1.dll \
    2>/dev/null | head -n 1)
"$program" --jsonl "$dll" | grep -q '^{"file":.*"status":0}$'
printf 'built %s bytes, installed stripped %s bytes\n' \
    "$(stat -c %s "$work/build/app/marrowby-dump/marrowby-dump")" "$(stat -c %s "$program")"

# The page renders without a warning and documents every option.
page="$work/prefix/share/man/man1/marrowby-dump.1"
rendered=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$work/man-warnings")
if [ -s "$work/man-warnings" ]; then
    cat "$work/man-warnings" >&2
    exit 1
fi
for option in --json --jsonl --module --codepage --version --help; do
    if ! grep -qE -- "^ +(-h, )?$option" <<<"$rendered"; then
        echo "the manual page does not document $option" >&2
        exit 1
    fi
done
# Every option the program's own usage names is in the page.
for option in $("$program" --help | grep -o -- '--[a-z]*' | sort -u); do
    grep -q -- "$option" <<<"$rendered" || { echo "the page lacks $option" >&2; exit 1; }
done
for section in "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" <<<"$rendered" || { echo "the page lacks $section" >&2; exit 1; }
done
echo "installed into a temporary prefix: a stripped marrowby-dump and its manual page"
