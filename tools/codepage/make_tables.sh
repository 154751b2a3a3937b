#!/bin/bash
# Makes views/ansi_text_tables_posix.cpp again: builds the recorder for
# Windows, runs it under Wine in the Windows build's prefix, and turns its
# records into tables (tools/codepage/make_tables.py, which checks them).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset windows >/dev/null
cmake --build --preset windows --target record_code_pages
prefix=$PWD/build/windows/wineprefix
records=$PWD/build/codepage-records
bash cmake/wine-prefix.sh setup "$prefix"
trap 'bash cmake/wine-prefix.sh teardown "$prefix"' EXIT
rm -rf "$records" && mkdir -p "$records"
WINEPREFIX=$prefix cmake/wine-run.sh build/windows/tests/codepage/record_code_pages.exe \
    "Z:$records"
/usr/bin/python3 tools/codepage/make_tables.py "$records" views/ansi_text_tables_posix.cpp
