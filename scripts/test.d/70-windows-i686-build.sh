#!/bin/bash
# The 32-bit (i686) cross build of both Windows programs, with the same
# warnings as errors: compiled and linked, never run (the kernel of these
# machines refuses 32-bit x86 programs, Wine's 32-bit loader included, with
# "Exec format error"). It keeps the code honest about 32-bit layouts, such
# as the 88-byte OPENFILENAMEW the open-file dialog is asserted to get.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686 -j "$(nproc)"
for program in marrowby.exe marrowby-dump.exe; do
    path=$(find build/windows-i686 -name "$program" -type f | head -1)
    if [ -z "$path" ] || ! i686-w64-mingw32-objdump -f "$path" | grep -q 'file format pei-i386'; then
        echo "no 32-bit $program in build/windows-i686" >&2
        exit 1
    fi
    echo "$path: PE32 (i386), $(stat -c %s "$path") bytes"
done
