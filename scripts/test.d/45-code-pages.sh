#!/bin/bash
# Names in every code page --codepage accepts read natively exactly as
# Windows reads them. tools/codepage/make_tables.sh records, under Wine, what
# MultiByteToWideChar gives for every single byte, every two-byte sequence,
# the edges of longer sequences and 4000 random strings of 1-12 bytes per code
# page, and makes the tables from them: they must be the committed ones. The
# native build then converts the same inputs and must agree on every one
# (code pages Wine cannot convert are named as not compared).
# Uses the native and Windows builds that scripts/test.sh has just made.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/native --target compare_code_pages >/dev/null
made=$(mktemp)
log=$(mktemp)
trap 'rm -f "$made" "$log"' EXIT
tools/codepage/make_tables.sh "$made" >"$log"
grep '^missing' "$log" || true  # the code pages Wine cannot convert
if ! cmp -s "$made" views/ansi_text_tables_posix.cpp; then
    echo "views/ansi_text_tables_posix.cpp is not what tools/codepage/make_tables.sh makes:" \
         "run it and commit the result" >&2
    exit 1
fi
echo "views/ansi_text_tables_posix.cpp: as made from the records"
build/native/tests/codepage/compare_code_pages build/codepage-records
