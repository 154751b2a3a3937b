#!/bin/bash
# The release zip is reproducible: scripts/package.sh run on two copies of the
# committed sources, in two temporary folders of different names and depths,
# must give the same zip byte for byte. On a difference, says which entries
# differ. (Only HEAD is built: uncommitted changes are not part of it.)
# It also checks what a Windows user finds in the zip with
# tests/release/zip_guide_check.py (the guides, free of developer set-up, every
# link inside the zip, SHA256SUMS), after that check has shown that it catches
# each kind of fault.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d "${TMPDIR:-/tmp}/marrowby-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "building the release zip of $(git rev-parse --short HEAD) twice"
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
copies=("$work/a" "$work/second-copy/of/the/sources")
for copy in "${copies[@]}"; do
    mkdir -p "$copy"
    git archive HEAD | tar -x -C "$copy"
    if ! bash "$copy/scripts/package.sh" >"$copy.log" 2>&1; then
        cat "$copy.log"
        echo "package.sh failed in $copy" >&2
        exit 1
    fi
done

sums=()
for copy in "${copies[@]}"; do
    zip=$(ls "$copy"/build/package/marrowby-*-windows-x86_64.zip)
    sum=$(sha256sum "$zip" | cut -d' ' -f1)
    echo "$sum  ${zip#"$work"/}"
    sums+=("$sum")
done

python3 tests/release/zip_guide_check.py --self-test
python3 tests/release/zip_guide_check.py "$(ls "${copies[0]}"/build/package/marrowby-*-windows-x86_64.zip)"

if [ "${sums[0]}" = "${sums[1]}" ]; then
    echo "the two zips are identical"
    exit 0
fi

echo "the two zips differ" >&2
for copy in "${copies[@]}"; do
    mkdir -p "$copy.unpacked"
    (cd "$copy.unpacked" && cmake -E tar xf "$copy"/build/package/marrowby-*.zip)
    (cd "$copy.unpacked" && cmake -E tar tvf "$copy"/build/package/marrowby-*.zip) >"$copy.listing"
done
diff "${copies[0]}.listing" "${copies[1]}.listing" >&2 || true
diff -r "${copies[0]}.unpacked" "${copies[1]}.unpacked" >&2 || true
exit 1
