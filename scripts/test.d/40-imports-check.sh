#!/bin/bash
# The import rows against python3-pefile on every PE file on this machine and
# on PE32 images linked here: fails on any mismatch, prints what it compared.
# Uses the native build made by scripts/test.sh (build/native).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/native --target import_check >/dev/null
# Debian's python3 (with python3-pefile), not whatever python3 comes first.
/usr/bin/python3 tests/differential/imports_check.py \
    --tool build/native/tests/differential/import_check "$@"
