#!/bin/bash
# Section rows and data directory texts of the PE files on this machine (Wine's
# DLLs and programs, the MinGW runtime DLLs) against python3-pefile's reading
# of the same files. Builds nothing: uses the native build of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=build/native/tests/differential/rows_check
if [ ! -x "$tool" ]; then
    echo "$tool is missing: run the native build first" >&2
    exit 1
fi
folders=()
for folder in /usr/lib/x86_64-linux-gnu/wine /usr/lib/i386-linux-gnu/wine /usr/i686-w64-mingw32 \
    /usr/x86_64-w64-mingw32 /usr/lib/gcc/x86_64-w64-mingw32; do
    [ -d "$folder" ] && folders+=("$folder")
done
# Debian's python with its python3-pefile, whatever python3 comes first on PATH.
/usr/bin/python3 tests/differential/sections_data_directory_check.py --tool "$tool" "${folders[@]}"
