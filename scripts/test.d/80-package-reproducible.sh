#!/bin/bash
# The release zips are reproducible: scripts/package.sh run on two copies of
# the committed sources, in two temporary folders of different names and
# depths, must give the same two zips (x86_64 and x86) byte for byte. On a
# difference, says which entries differ. (Only HEAD is built: uncommitted
# changes are not part of it.) The source archive beside them is the same
# from both copies and from this checkout, and each zip's VERSION.txt names
# HEAD.
# It also opens each zip's marrowby.html in headless chromium (a real DLL by
# the button and by a drop, as 67-browser.sh --zip-page does), and checks
# what a Windows user finds in each zip with
# tests/release/zip_guide_check.py (the guides, free of developer set-up, every
# link inside the zip, SHA256SUMS), after that check has shown that it catches
# each kind of fault, and that each zip's programs are built for its machine
# (the x86 ones cannot be run here: their kernel refuses 32-bit programs).
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d "${TMPDIR:-/tmp}/marrowby-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "building the release zips of $(git rev-parse --short HEAD) twice"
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

python3 tests/release/zip_guide_check.py --self-test

status=0
head=$(git rev-parse HEAD)
bash scripts/source-archive.sh "$work/checkout-source.tar.gz"
for copy in "${copies[@]}"; do
    archive=$(ls "$copy"/build/package/marrowby-*-source.tar.gz)
    if ! cmp -s "$archive" "$work/checkout-source.tar.gz"; then
        echo "${archive#"$work"/} differs from the source archive of this checkout" >&2
        status=1
    fi
    if [ "$(sha256sum "$archive" | cut -d' ' -f1)" != "$(cut -d' ' -f1 "$archive.sha256")" ]; then
        echo "${archive#"$work"/}.sha256 does not hold the archive's SHA-256" >&2
        status=1
    fi
done
echo "$(sha256sum "$work/checkout-source.tar.gz" | cut -d' ' -f1)  the source archive, alike from both copies and this checkout"

# The build folder, the zip's last name part and the machine of its programs.
for release in "package x86_64 amd64" "package-x86 x86 i386"; do
    read -r folder arch machine <<<"$release"
    zips=()
    sums=()
    for copy in "${copies[@]}"; do
        zip=$(ls "$copy"/build/"$folder"/marrowby-*-windows-"$arch".zip)
        sum=$(sha256sum "$zip" | cut -d' ' -f1)
        if [ "$sum" != "$(cut -d' ' -f1 "$zip.sha256")" ]; then
            echo "${zip#"$work"/}.sha256 does not hold the zip's SHA-256" >&2
            status=1
        fi
        echo "$sum  ${zip#"$work"/}"
        zips+=("$zip")
        sums+=("$sum")
    done

    python3 tests/release/zip_guide_check.py "${zips[0]}"
    unpacked="$work/$arch.unpacked"
    mkdir -p "$unpacked"
    (cd "$unpacked" && cmake -E tar xf "${zips[0]}")
    /usr/bin/python3 tests/release/program_machine_check.py --machine "$machine" \
        "$unpacked/marrowby.exe" "$unpacked/marrowby-dump.exe"
    if [ "$(grep -c "$head" "$unpacked/VERSION.txt")" != 2 ]; then
        echo "the $arch zip's VERSION.txt does not name the commit $head" >&2
        status=1
    fi
    # The browser page as shipped (the same file in both zips): a real DLL
    # opened by its button and by a drop in headless chromium from file://,
    # its cells those of marrowby-dump, and no request leaving it.
    if [ "$arch" = x86_64 ]; then
        bash scripts/test.d/67-browser.sh --zip-page "$unpacked/marrowby.html"
    fi

    if [ "${sums[0]}" = "${sums[1]}" ]; then
        echo "the two $arch zips are identical"
        continue
    fi
    echo "the two $arch zips differ" >&2
    status=1
    for i in 0 1; do
        mkdir -p "$work/$arch.$i"
        (cd "$work/$arch.$i" && cmake -E tar xf "${zips[$i]}")
        (cd "$work/$arch.$i" && cmake -E tar tvf "${zips[$i]}") >"$work/$arch.$i.listing"
    done
    diff "$work/$arch.0.listing" "$work/$arch.1.listing" >&2 || true
    diff -r "$work/$arch.0" "$work/$arch.1" >&2 || true
done
exit $status
