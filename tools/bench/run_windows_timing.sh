#!/bin/bash
# Runs the Windows timings under Wine on a virtual display, in the build's
# private Wine prefix:
#   tools/bench/run_windows_timing.sh [BUILD_DIR] [--repeat N]
# BUILD_DIR defaults to build/windows (configured with the windows preset).
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$source_dir/build/windows}" && pwd)
shift || true
exe=$build/tools/bench/marrowby_windows_timing.exe
if [ ! -f "$exe" ]; then
    echo "no $exe: cmake --build $build --target marrowby_windows_timing" >&2
    exit 1
fi
prefix=$build/wineprefix
# The prefix's server must start on the same display the windows use.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    set -u
    "$1/cmake/wine-prefix.sh" setup "$2"
    WINEPREFIX="$2" "$1/cmake/wine-run.sh" "$3" "${@:4}"
    status=$?
    "$1/cmake/wine-prefix.sh" teardown "$2"
    exit $status
' timing "$source_dir" "$prefix" "$exe" "$@"
