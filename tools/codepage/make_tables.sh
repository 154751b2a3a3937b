#!/bin/bash
# make_tables.sh [OUTPUT]: makes views/generated/codepage_tables.txt (or
# OUTPUT) again. Builds the recorder for Windows, runs it under Wine in the
# Windows build's prefix (records in build/codepage-records) and turns its
# records into tables (tools/codepage/make_tables.py, which checks them).
set -euo pipefail
cd "$(dirname "$0")/../.."
output=${1:-views/generated/codepage_tables.txt}
cmake --preset windows >/dev/null
cmake --build --preset windows --target record_code_pages >/dev/null
prefix=$PWD/build/windows/wineprefix
records=$PWD/build/codepage-records
bash cmake/wine-prefix.sh setup "$prefix"
trap 'bash cmake/wine-prefix.sh teardown "$prefix"' EXIT
rm -rf "$records" && mkdir -p "$records"
WINEPREFIX=$prefix cmake/wine-run.sh build/windows/tests/codepage/record_code_pages.exe \
    "Z:$records"
/usr/bin/python3 tools/codepage/make_tables.py "$records" "$output"
