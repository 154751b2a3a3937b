#!/bin/bash
# Every PE file of this machine dumped in one `marrowby-dump --jsonl` run, one
# DuckDB query over the JSON Lines (the ten functions imported most often) and
# its answer checked against the dump's --json output (tests/bulk/). DuckDB
# comes from the npm registry (@duckdb/node-api, versions pinned in
# tests/bulk/package-lock.json), installed here on first use. Builds nothing:
# uses the native build of scripts/test.sh, or the dump named by MARROWBY_DUMP.
set -euo pipefail
cd "$(dirname "$0")/../.."
dump=$(realpath -m "${MARROWBY_DUMP:-build/native/app/marrowby-dump/marrowby-dump}")
if [ ! -x "$dump" ]; then
    echo "$dump is missing: run the native build first" >&2
    exit 1
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    source scripts/packages.sh
    ensure_packages nodejs npm
fi
# npm ci again whenever the lock file is newer than what it installed.
if [ ! -f tests/bulk/node_modules/.package-lock.json ] ||
    [ tests/bulk/package-lock.json -nt tests/bulk/node_modules/.package-lock.json ]; then
    (cd tests/bulk && npm ci --no-audit --no-fund)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Debian's python with its python3-pefile (the file search shares the pefile
# check's roots), whatever python3 comes first on PATH.
/usr/bin/python3 tests/bulk/bulk_check.py --dump "$dump" --work "$work" "$@"
