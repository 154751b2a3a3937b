#!/bin/bash
# Names in every code page --codepage accepts read natively exactly as
# Windows reads them. tools/codepage/make_tables.sh records, under Wine, what
# MultiByteToWideChar gives for every single byte, every two-byte sequence,
# the edges of longer sequences and 4000 random strings of 1-12 bytes per code
# page, and makes the tables from them: they must be the committed ones. The
# native build then converts the same inputs and must agree on every one
# (code pages Wine cannot convert are named as not compared), and both builds
# of marrowby-dump show a DLL of names in raw bytes alike.
# Uses the native and Windows builds that scripts/test.sh has just made.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/native --target compare_code_pages >/dev/null
made=$(mktemp)
log=$(mktemp)
trap 'rm -f "$made" "$log"' EXIT
tools/codepage/make_tables.sh "$made" | tr -d '\r' >"$log"
grep '^missing' "$log" || true  # the code pages Wine cannot convert
if ! cmp -s "$made" views/generated/codepage_tables.txt; then
    echo "views/generated/codepage_tables.txt is not what tools/codepage/make_tables.sh" \
         "makes: run it and commit the result" >&2
    exit 1
fi
echo "views/generated/codepage_tables.txt: as made from the records"
build/native/tests/codepage/compare_code_pages build/codepage-records

# The whole chain: a DLL of names in raw bytes, dumped in every code page Wine
# converts by marrowby-dump natively and by marrowby-dump.exe under Wine.
cmake --build build/native --target write_raw_names marrowby-dump >/dev/null
cmake --build build/windows --target marrowby-dump >/dev/null
dll=$PWD/build/codepage-records/raw_names.dll
build/native/tests/codepage/write_raw_names "$dll"
prefix=$PWD/build/windows/wineprefix
bash cmake/wine-prefix.sh setup "$prefix"
trap 'rm -f "$made" "$log"; bash cmake/wine-prefix.sh teardown "$prefix"' EXIT
same=0
for codePage in $(sed -n 's/^recorded //p' "$log"); do
    native=$(build/native/app/marrowby-dump/marrowby-dump --json --codepage "$codePage" "$dll" | md5sum)
    windows=$(WINEPREFIX=$prefix cmake/wine-run.sh build/windows/app/marrowby-dump/marrowby-dump.exe \
        --json --codepage "$codePage" "Z:$dll" | md5sum)
    if [ "$native" != "$windows" ]; then
        echo "code page $codePage: marrowby-dump and marrowby-dump.exe differ on $dll" >&2
        exit 1
    fi
    same=$((same + 1))
done
echo "raw names dumped alike natively and under Wine in $same code pages"
