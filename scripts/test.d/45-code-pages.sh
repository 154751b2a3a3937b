#!/bin/bash
# Names in every code page --codepage accepts read natively exactly as
# Windows reads them: under Wine, MultiByteToWideChar converts every single
# byte, every two-byte sequence, the edges of longer sequences and 4000
# random strings of 1-12 bytes per code page; the native build converts the
# same and must agree on every one (code pages Wine cannot convert are named
# as not compared). Then the committed tables must be what
# tools/codepage/make_tables.py makes from these very records.
# Uses the native and Windows builds that scripts/test.sh has just made.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/windows --target record_code_pages >/dev/null
cmake --build build/native --target compare_code_pages >/dev/null
prefix=$PWD/build/windows/wineprefix
records=$PWD/build/codepage-records
bash cmake/wine-prefix.sh setup "$prefix"
trap 'bash cmake/wine-prefix.sh teardown "$prefix"' EXIT
rm -rf "$records" && mkdir -p "$records"
WINEPREFIX=$prefix cmake/wine-run.sh build/windows/tests/codepage/record_code_pages.exe \
    "Z:$records" >/dev/null
build/native/tests/codepage/compare_code_pages "$records"
made=$(mktemp)
trap 'rm -f "$made"; bash cmake/wine-prefix.sh teardown "$prefix"' EXIT
/usr/bin/python3 tools/codepage/make_tables.py "$records" "$made" >/dev/null
if ! cmp -s "$made" views/ansi_text_tables_posix.cpp; then
    echo "views/ansi_text_tables_posix.cpp is not what tools/codepage/make_tables.py makes" \
         "from Wine's records: run tools/codepage/make_tables.sh" >&2
    exit 1
fi
echo "views/ansi_text_tables_posix.cpp: as made from the records"
