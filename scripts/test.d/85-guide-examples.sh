#!/bin/bash
# The user's guides hold to what the programs do: every console session in
# docs/guide/guide-*.html runs under Wine, with the built marrowby-dump.exe
# on real files, and prints what the guide shows; the worked example's
# numbers hold for the real libssp-0.dll; both guides run the same sessions;
# the Chinese has no stray spaces and no option name can wrap. Then the
# check's self-test shows each kind of fault caught
# (tests/guide/guide_examples.py says what is checked and how).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/packages.sh
ensure_packages wine wine64 python3-pefile g++-mingw-w64-i686 locales

dump=build/windows/app/marrowby-dump/marrowby-dump.exe
if [ ! -f "$dump" ]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target marrowby-dump -j "$(nproc)"
fi
# The worked example's DLL: MinGW-w64's 32-bit runtime of GCC (posix threads).
dll=$(ls /usr/lib/gcc/i686-w64-mingw32/*-posix/libssp-0.dll | sort -V | tail -n 1)

# The guides' console belongs to the user "lilei": Wine names the profile
# folder after USER when its server starts.
export WINEPREFIX=$PWD/build/windows/wineprefix USER=lilei LOGNAME=lilei
cmake/wine-prefix.sh setup "$WINEPREFIX"
trap 'cmake/wine-prefix.sh teardown "$WINEPREFIX"' EXIT

# The Chinese guide's sessions run as a Chinese user's, in the locale
# zh_CN.UTF-8 (made in build/locale when the machine lacks it, as
# scripts/run.sh makes it), which Wine takes for the display language.
locales=$PWD/build/locale
if [ ! -f "$locales/zh_CN.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$locales"
    localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8" || test -f "$locales/zh_CN.UTF-8/LC_CTYPE"
fi
export MARROWBY_CHINESE_LOCPATH=$locales

guides=(docs/guide/guide-en.html docs/guide/guide-zh.html)
# Debian's python with its python3-pefile, whatever python3 comes first on PATH.
/usr/bin/python3 tests/guide/guide_examples.py --dump "$dump" --dll "$dll" "${guides[@]}"
/usr/bin/python3 tests/guide/guide_examples.py --self-test --dump "$dump" --dll "$dll" "${guides[@]}"
