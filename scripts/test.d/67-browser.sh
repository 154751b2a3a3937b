#!/bin/bash
# marrowby.html in Debian's chromium, headless, from file:// (tests/browser/,
# which says what it checks): its cells against marrowby-dump's JSON on the
# machine's 32-bit DLLs (MinGW-w64's i686 runtime) and on the bench files,
# the fuzz seeds and hostile fixtures (and the fuzzer's corpus, when
# 50-fuzz.sh has left one), opening by button and by drop, the keyboard, and
# that no request leaves the page. Builds the page (preset web) and the native
# programs it needs; playwright-core comes from the npm registry (versions
# pinned in tests/browser/package-lock.json). Writes the guides' picture of
# the page to build/web/pictures/browser-page.png.
#   --zip-page FILE   only the checks of a page as shipped, on FILE (the
#                     release zip's marrowby.html): opening by button and by
#                     drop, its cells on a real DLL, no request
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/packages.sh
ensure_packages emscripten chromium cmake ninja-build
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    ensure_packages nodejs npm
fi

zip_page=
if [ "${1:-}" = --zip-page ]; then
    zip_page=$(realpath "$2")
fi

# npm ci again whenever the lock file is newer than what it installed.
if [ ! -f tests/browser/node_modules/.package-lock.json ] ||
    [ tests/browser/package-lock.json -nt tests/browser/node_modules/.package-lock.json ]; then
    (cd tests/browser && npm ci --no-audit --no-fund)
fi

cmake --preset native >/dev/null
cmake --build --preset native --target marrowby-dump marrowby_make_bench_files marrowby_make_seeds
dump=$PWD/build/native/app/marrowby-dump/marrowby-dump

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# MinGW-w64's 32-bit DLLs, the real files the page is held against.
find /usr/lib/gcc/i686-w64-mingw32 /usr/i686-w64-mingw32/lib -name '*.dll' -type f 2>/dev/null |
    sort >"$work/real.txt"
if [ ! -s "$work/real.txt" ]; then
    echo "no MinGW-w64 i686 DLLs found (g++-mingw-w64-i686)" >&2
    exit 1
fi

if [ -n "$zip_page" ]; then
    node tests/browser/page_check.mjs --page "$zip_page" --dump "$dump" \
        --quick "$(grep -m1 'libssp-0\.dll$' "$work/real.txt" || head -n1 "$work/real.txt")"
    exit 0
fi

cmake --preset web >/dev/null
cmake --build --preset web
page=$PWD/build/web/app/marrowby-web/marrowby.html
echo "page: $page ($(stat -c %s "$page") bytes)"
# The README's command, as on a machine without a display: the page loads in
# headless chromium and the script says where it is.
env -u DISPLAY bash scripts/run.sh --web | tee "$work/run.txt"
grep -qxF "headless chromium loaded the page: $page" "$work/run.txt"

build/native/tools/bench/marrowby_make_bench_files "$work/bench" >/dev/null
build/native/tests/sweep/marrowby_make_seeds "$work/seeds" >/dev/null
corpus=()
if [ -d build/fuzz/run/corpus ]; then
    corpus=(--corpus "$PWD/build/fuzz/run/corpus")
fi
node tests/browser/page_check.mjs --page "$page" --dump "$dump" --real "$work/real.txt" \
    --bench "$work/bench" --seeds "$work/seeds" "${corpus[@]}" --pictures "$PWD/build/web/pictures"
