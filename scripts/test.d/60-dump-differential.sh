#!/bin/bash
# The JSON of marrowby-dump for every PE file on this machine against
# python3-pefile's reading of the same files: headers, sections, data
# directory, exports and (for PE32) imports with their thunks. Builds nothing:
# uses the native build of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
dump=build/native/app/marrowby-dump/marrowby-dump
if [ ! -x "$dump" ]; then
    echo "$dump is missing: run the native build first" >&2
    exit 1
fi
# Debian's python with its python3-pefile, whatever python3 comes first on PATH.
/usr/bin/python3 tests/differential/dump_vs_pefile.py --dump "$dump"
