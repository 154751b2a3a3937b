#!/bin/bash
# Several marrowby-dump processes writing to one shared output file
# (`xargs -P 4 ... > all.jsonl`): every record must reach the file whole,
# never cut into by another process's record. Over the 64-bit Wine DLLs
# (some dumps run to megabytes, past the dump's 64 KiB of memory), 20 runs
# of --jsonl: every line is valid JSON, one line per file, every file
# present. Then --json, one file a process, and marrowby-dump.exe under Wine.
# Uses the builds of scripts/test.sh, or the dumps named by MARROWBY_DUMP and
# MARROWBY_DUMP_EXE.
set -euo pipefail
cd "$(dirname "$0")/../.."
dump=$(realpath -m "${MARROWBY_DUMP:-build/native/app/marrowby-dump/marrowby-dump}")
runs=${MARROWBY_PARALLEL_RUNS:-20}
folder=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
if ! compgen -G "$folder/*.dll" >/dev/null; then
    echo "no DLLs in $folder: install wine64" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$folder" -name '*.dll' | sort >"$work/files"
count=$(wc -l <"$work/files")

# Prints "lines bad missing" for one output: its line count, the lines that
# are not a JSON object with a "file" member, and the files without exactly one line.
check_lines() {
    python3 - "$1" "$work/files" <<'PY'
import json, sys
from collections import Counter
seen, bad = Counter(), 0
with open(sys.argv[1], 'rb') as lines:
    total = 0
    for line in lines:
        total += 1
        try:
            seen[json.loads(line)['file']] += 1
        except (ValueError, KeyError, TypeError):
            bad += 1
files = open(sys.argv[2]).read().split('\n')[:-1]
print(total, bad, sum(1 for f in files if seen[f] != 1))
PY
}

failed=0
for run in $(seq "$runs"); do
    tr '\n' '\0' <"$work/files" |
        xargs -0 -P 4 -n 3 "$dump" --jsonl >"$work/all.jsonl" 2>"$work/errors" || true
    read -r lines bad missing < <(check_lines "$work/all.jsonl")
    echo "run $run: $lines lines for $count files, $bad not valid JSON, $missing files without exactly one line, $(stat -c %s "$work/all.jsonl") bytes"
    if [ "$lines" != "$count" ] || [ "$bad" != 0 ] || [ "$missing" != 0 ]; then failed=1; fi
done

# --json of one file: the file's whole object in one write, so that the
# objects of parallel processes follow each other whole.
tr '\n' '\0' <"$work/files" | xargs -0 -P 4 -n 1 "$dump" --json >"$work/all.json" 2>"$work/errors" || true
read -r objects bad < <(python3 - "$work/all.json" <<'PY'
import json, sys
text = open(sys.argv[1], encoding='utf-8', errors='replace').read()
decoder, at, objects, bad = json.JSONDecoder(), 0, 0, 0
while at < len(text):
    while at < len(text) and text[at].isspace():
        at += 1
    if at == len(text):
        break
    try:
        value, at = decoder.raw_decode(text, at)
        objects += isinstance(value, dict) and 'file_header' in value
    except ValueError:
        bad = 1
        break
print(objects, bad)
PY
)
echo "--json, one file a process: $objects whole objects for $count files, cut: $bad"
if [ "$objects" != "$count" ] || [ "$bad" != 0 ]; then failed=1; fi

# marrowby-dump.exe under Wine, when the Windows build of scripts/test.sh is
# there: 4 processes over the 24 files with the longest lines (megabytes
# each), 5 runs, each line valid JSON and one per file. Wine writes with
# write(2) at the shared file position, as Windows writes at a shared
# handle's; the program's part is one WriteFile for each line.
program=$(realpath -m "${MARROWBY_DUMP_EXE:-build/windows/app/marrowby-dump/marrowby-dump.exe}")
if [ -f "$program" ]; then
    python3 - "$work/all.jsonl" >"$work/long" <<'PY'
import json, sys
lines = sorted(open(sys.argv[1], 'rb'), key=len, reverse=True)[:24]
for line in lines:
    print('Z:' + json.loads(line)['file'].replace('/', '\\'))
PY
    export WINEPREFIX=${WINEPREFIX:-$PWD/build/windows/wineprefix}
    wineserver -p >/dev/null 2>&1 </dev/null || true
    for run in $(seq 5); do
        tr '\n' '\0' <"$work/long" |
            xargs -0 -P 4 -n 3 cmake/wine-run.sh "$program" --jsonl >"$work/wine.jsonl" \
                2>"$work/errors" || true
        read -r lines bad < <(python3 - "$work/wine.jsonl" <<'PY'
import json, sys
total = bad = 0
for line in open(sys.argv[1], 'rb'):
    total += 1
    try:
        json.loads(line)
    except ValueError:
        bad += 1
print(total, bad)
PY
        )
        echo "marrowby-dump.exe run $run: $lines lines for 24 files, $bad not valid JSON"
        if [ "$lines" != 24 ] || [ "$bad" != 0 ]; then failed=1; fi
    done
    wineserver -k 2>/dev/null || true
fi
exit "$failed"
