#!/bin/bash
# Builds the program (natively and for Windows). The Windows program's main
# window is not there yet: this only builds and says what was built.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages
cmake --preset native >/dev/null && cmake --build --preset native
cmake --preset windows >/dev/null && cmake --build --preset windows
echo "Built build/native and build/windows; the main window comes in a later change."
