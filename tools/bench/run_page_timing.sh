#!/bin/bash
# The browser page's benchmark (tools/bench/page_timing.mjs): builds the page
# (preset web), marrowby-dump and the bench files, installs playwright-core as
# the browser checks do, and times the page in headless chromium on each bench
# file, beside marrowby-dump --json. A benchmark, not a test.
#   tools/bench/run_page_timing.sh [--runs N] [FILE...]   (default: the bench files)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=5
if [ "${1:-}" = --runs ]; then
    runs=$2
    shift 2
fi
source scripts/packages.sh
ensure_packages emscripten chromium cmake ninja-build
if [ ! -f tests/browser/node_modules/.package-lock.json ] ||
    [ tests/browser/package-lock.json -nt tests/browser/node_modules/.package-lock.json ]; then
    (cd tests/browser && npm ci --no-audit --no-fund)
fi
cmake --preset web >/dev/null
cmake --build --preset web
cmake --preset native >/dev/null
cmake --build --preset native --target marrowby-dump marrowby_make_bench_files
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    build/native/tools/bench/marrowby_make_bench_files "$work" >/dev/null
    files=("$work"/*.dll)
fi
node tools/bench/page_timing.mjs --page build/web/app/marrowby-web/marrowby.html \
    --dump build/native/app/marrowby-dump/marrowby-dump --runs "$runs" "${files[@]}"
