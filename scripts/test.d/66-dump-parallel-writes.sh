#!/bin/bash
# Several marrowby-dump processes writing to one shared output file
# (`xargs -P 4 ... > all.jsonl`): every record must reach the file whole,
# never cut into by another process's record. Over the 64-bit Wine DLLs
# (some dumps run to megabytes, past the dump's 64 KiB of memory), 20 runs
# of --jsonl: every line is valid JSON, one line per file, every file
# present. Then --json, one file a process. Uses the native build of
# scripts/test.sh, or the dump named by MARROWBY_DUMP.
set -euo pipefail
cd "$(dirname "$0")/../.."
dump=$(realpath -m "${MARROWBY_DUMP:-build/native/tools/dump/marrowby-dump}")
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
exit "$failed"
