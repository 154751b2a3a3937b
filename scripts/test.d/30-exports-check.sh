#!/bin/bash
# Holds the export rows of every PE file found on this machine (Wine's DLLs,
# the MinGW-w64 runtime) against Debian's pefile reading the same tables.
# Uses the native build that scripts/test.sh has just made.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/native --target export_check >/dev/null
/usr/bin/python3 tests/differential/exports_check.py --tool build/native/tests/differential/export_check "$@"
