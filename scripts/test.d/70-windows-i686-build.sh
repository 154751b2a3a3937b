#!/bin/bash
# The 32-bit (i686) cross build of both Windows programs, with the same
# warnings as errors: compiled, linked and checked as files, never run (the
# kernel of these machines refuses 32-bit x86 programs, Wine's 32-bit loader
# included, with "Exec format error"). It keeps the code honest about 32-bit
# layouts, such as the 88-byte OPENFILENAMEW the open-file dialog is asserted
# to get. The checks read the programs with python3-pefile, as those of the
# x86_64 build do under ctest --preset windows: machine 0x14C with a PE32
# header, only system DLLs imported, the project's version in the version
# resource (tests/release/, label program-file).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686 -j "$(nproc)"
ctest --preset windows-i686
for program in marrowby.exe marrowby-dump.exe; do
    path=$(find build/windows-i686 -name "$program" -type f | head -1)
    echo "$path: PE32 (i386), $(stat -c %s "$path") bytes"
done
