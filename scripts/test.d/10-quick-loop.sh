#!/bin/bash
# The quick loop of README.md ("The quick loop"), run as written: every
# command of each block that follows the line
# "<!-- run by scripts/test.d/10-quick-loop.sh -->" runs, in order, from the
# top folder, and each must succeed. The times the README states are not held
# to (they depend on the machine); each command's time is printed. Uses the
# builds scripts/test.sh has just made, so the builds in the loop find nothing
# to do.
set -euo pipefail
cd "$(dirname "$0")/../.."
marker="<!-- run by scripts/test.d/10-quick-loop.sh -->"
mapfile -t commands < <(awk -v marker="$marker" '
    $0 == marker { block = 1; started = 0; next }
    block && /^    / { sub(/^    /, ""); print; started = 1; next }
    block && started && !/^    / { block = 0 }
' README.md)
if [ "${#commands[@]}" -lt 5 ]; then
    echo "README.md: expected the quick loop's commands after \"$marker\"," \
         "found ${#commands[@]}" >&2
    exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for command in "${commands[@]}"; do
    echo "\$ $command"
    start=$(date +%s.%N)
    if ! bash -c "set -euo pipefail; $command" >"$log" 2>&1; then
        cat "$log" >&2
        echo "quick loop: failed: $command" >&2
        exit 1
    fi
    tail -n 3 "$log"
    awk -v start="$start" -v end="$(date +%s.%N)" 'BEGIN { printf "  (%.1f s)\n", end - start }'
done
echo "quick loop: ${#commands[@]} commands of README.md ran"
