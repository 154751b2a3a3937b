#!/bin/bash
# Fuzzes every row builder (libFuzzer with AddressSanitizer, LeakSanitizer and
# UBSan) for a bounded time, from the fixture files and a few small real DLLs.
# Any finding fails: a crash, a sanitizer report, a leak, an input that runs
# longer than 10 s, or one that needs more than 2 GB.
#   MARROWBY_FUZZ_SECONDS  how long to fuzz (default 150)
#   MARROWBY_FUZZ_WORK     folder for seeds, corpus and findings (default build/fuzz/run;
#                          emptied first unless MARROWBY_FUZZ_KEEP_CORPUS=1)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${MARROWBY_FUZZ_SECONDS:-150}
work=${MARROWBY_FUZZ_WORK:-build/fuzz/run}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target marrowby_fuzz
cmake --preset native >/dev/null
cmake --build --preset native --target marrowby_make_seeds

if [ "${MARROWBY_FUZZ_KEEP_CORPUS:-0}" != 1 ]; then rm -rf "$work"; fi
mkdir -p "$work/seeds" "$work/corpus" "$work/findings"
build/native/tests/sweep/marrowby_make_seeds "$work/seeds"
# The smallest real DLLs of each architecture that Wine ships, copied here and
# never committed. (sed, not head: head would leave while sort still writes,
# and sort's SIGPIPE would end the script.)
for dir in /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/x86_64-linux-gnu/wine/i386-windows \
           /usr/lib/i386-linux-gnu/wine/i386-windows; do
    [ -d "$dir" ] || continue
    find "$dir" -maxdepth 1 -name '*.dll' -type f -printf '%s %p\n' | sort -n | sed -n 1,4p |
        while read -r _ path; do cp "$path" "$work/seeds/"; done
done
echo "seeds: $(ls "$work/seeds" | wc -l) files"

# The progress lines of each new input are left out of the log.
set +e
build/fuzz/tools/fuzz/marrowby_fuzz "$work/corpus" "$work/seeds" \
    -dict=tools/fuzz/pe.dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/findings/" -print_final_stats=1 2>&1 |
    grep -v -E '^#[0-9]+\s+(NEW|REDUCE)'
status=${PIPESTATUS[0]}
set -e
findings=$(ls "$work/findings")
if [ "$status" != 0 ] || [ -n "$findings" ]; then
    echo "fuzzing found a problem (exit status $status); inputs in $work/findings:"
    echo "$findings"
    exit 1
fi
echo "fuzzing: no findings in $seconds s"
