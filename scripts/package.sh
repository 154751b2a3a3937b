#!/bin/bash
# Builds the Windows release programs and packs them, with the user's guide
# (Chinese and English, and its pictures), LICENSE and SHA256SUMS, into
# build/package/marrowby-VERSION-windows-x86_64.zip (and its SHA-256 beside it,
# .zip.sha256).
#
# One commit gives one zip, byte for byte, in any folder and at any time:
# the programs carry no time stamp and no folder names (cmake/reproducible.cmake),
# and every time in the zip is the commit's time. SOURCE_DATE_EPOCH, when set,
# stands for the commit time (for a copy of the sources without git).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages cmake ninja-build g++-mingw-w64-x86-64 mingw-w64-tools nlohmann-json3-dev fakeroot

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if ! SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null); then
        echo "package.sh: not a git checkout: set SOURCE_DATE_EPOCH to the sources' commit time" >&2
        exit 1
    fi
    if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
        echo "package.sh: warning: uncommitted changes are built in; the zip is not that of $(git rev-parse --short HEAD)" >&2
    fi
fi
# CPack takes every entry time from SOURCE_DATE_EPOCH; the zip's DOS times are
# written in local time, so the local time is UTC.
export SOURCE_DATE_EPOCH TZ=UTC

cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"

cd build/package
rm -f marrowby-*-windows-*.zip marrowby-*-windows-*.zip.sha256
# Under fakeroot the zip records owner 0 and group 0 whoever builds it.
fakeroot cpack --config CPackConfig.cmake >/dev/null

zip=$(ls marrowby-*-windows-x86_64.zip)
echo
echo "build/package/$zip ($(stat -c %s "$zip") bytes), holding:"
cmake -E tar tvf "$zip"
echo "SHA-256 $(cut -d' ' -f1 "$zip.sha256")"
