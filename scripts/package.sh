#!/bin/bash
# Builds the Windows release programs and packs them, with the browser page
# (marrowby.html, preset web), the user's guide (Chinese and English, and its
# pictures), LICENSE, VERSION.txt and SHA256SUMS, into two zips, and the
# source code they are built from into an archive, each with its SHA-256
# beside it (.sha256):
#   build/package/marrowby-VERSION-windows-x86_64.zip   for 64-bit Windows (x64)
#   build/package-x86/marrowby-VERSION-windows-x86.zip  for 32-bit Windows (x86)
#   build/package/marrowby-VERSION-source.tar.gz        the source code (scripts/source-archive.sh)
#
# One commit gives one zip, byte for byte, in any folder and at any time:
# the programs carry no time stamp and no folder names (cmake/reproducible.cmake),
# and every time in the zip is the commit's time. SOURCE_DATE_EPOCH, when set,
# stands for the commit time (for a copy of the sources without git other
# than one git archive made, which names it in cmake/source_commit.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages cmake ninja-build g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools \
    nlohmann-json3-dev fakeroot emscripten

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    # A copy made by git archive (the source archive among them) has the
    # commit's time in cmake/source_commit.txt.
    if ! SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) &&
        ! SOURCE_DATE_EPOCH=$(sed -n '2{/^[0-9][0-9]*$/p}' cmake/source_commit.txt | grep .); then
        echo "package.sh: not a git checkout: set SOURCE_DATE_EPOCH to the sources' commit time" >&2
        exit 1
    fi
    if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
        echo "package.sh: warning: uncommitted changes are built in; the zips are not those of $(git rev-parse --short HEAD)" >&2
    fi
fi
# CPack takes every entry time from SOURCE_DATE_EPOCH; the zip's DOS times are
# written in local time, so the local time is UTC.
export SOURCE_DATE_EPOCH TZ=UTC

# The browser page, the same in both zips (cmake/package.cmake takes it from
# build/web).
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"

# package (x86_64) and package-x86 (i686): the preset, its build folder, the
# zip's last name part.
for release in "package build/package x86_64" "package-x86 build/package-x86 x86"; do
    read -r preset folder arch <<<"$release"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)"
    (
        cd "$folder"
        rm -f marrowby-*-windows-*.zip marrowby-*-windows-*.zip.sha256
        # Under fakeroot the zip records owner 0 and group 0 whoever builds it.
        fakeroot cpack --config CPackConfig.cmake >/dev/null
        zip=$(ls marrowby-*-windows-"$arch".zip)
        echo
        echo "$folder/$zip ($(stat -c %s "$zip") bytes), holding:"
        cmake -E tar tvf "$zip"
        echo "SHA-256 $(cut -d' ' -f1 "$zip.sha256")"
    )
done

# The source code, published beside the zips, which VERSION.txt names.
version=$(sed -n 's/^project(Marrowby VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
source_archive=build/package/marrowby-$version-source.tar.gz
bash scripts/source-archive.sh "$source_archive"
(cd build/package && sha256sum "$(basename "$source_archive")" >"$(basename "$source_archive").sha256")
echo
echo "$source_archive ($(stat -c %s "$source_archive") bytes)"
echo "SHA-256 $(cut -d' ' -f1 "$source_archive.sha256")"
