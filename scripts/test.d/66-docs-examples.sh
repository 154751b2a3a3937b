#!/bin/bash
# Every example of the manual page (as man renders it), docs/dump.md and
# docs/bulk.md, run on real files by tests/docs/run_examples.py, which says
# how an example and what it prints are marked. Builds nothing: uses the
# native build of scripts/test.sh (marrowby-dump and make_dump_fixtures), or
# the dump named by MARROWBY_DUMP. The DuckDB examples use the pinned
# @duckdb/node-api of tests/bulk, installed (npm ci) by the examples
# themselves, in a scratch folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/packages.sh
ensure_packages man-db groff-base
command -v jq >/dev/null || ensure_packages jq
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    ensure_packages nodejs npm
fi
dump=$(realpath -m "${MARROWBY_DUMP:-build/native/app/marrowby-dump/marrowby-dump}")
fixtures=$(realpath -m build/native/tests/dump/make_dump_fixtures)
for program in "$dump" "$fixtures"; do
    if [ ! -x "$program" ]; then
        echo "$program is missing: run the native build first" >&2
        exit 1
    fi
done
/usr/bin/python3 tests/docs/run_examples.py --dump "$dump" --fixtures "$fixtures" "$@"
