#!/bin/bash
# The Dask program of docs/bulk.md, the text the page shows, run on a
# LocalCluster of two worker processes over every PE file of this machine,
# one worker killed while it dumps a batch; then the page's commands as
# written, on one host and with `dask scheduler` and `dask worker`. The parts
# must hold every file's --jsonl line exactly once and the answers must be
# those of the page's DuckDB statements (tests/bulk/dask_check.py). Builds
# nothing: uses the native build of scripts/test.sh, or the dump named by
# MARROWBY_DUMP; folders or files after the script's name replace the
# machine's usual places.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/packages.sh
ensure_packages python3-dask python3-distributed
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    ensure_packages nodejs npm
fi
dump=$(realpath -m "${MARROWBY_DUMP:-build/native/app/marrowby-dump/marrowby-dump}")
if [ ! -x "$dump" ]; then
    echo "$dump is missing: run the native build first" >&2
    exit 1
fi
# npm ci again whenever the lock file is newer than what it installed.
if [ ! -f tests/bulk/node_modules/.package-lock.json ] ||
    [ tests/bulk/package-lock.json -nt tests/bulk/node_modules/.package-lock.json ]; then
    (cd tests/bulk && npm ci --no-audit --no-fund)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Debian's python, with its python3-dask, whatever python3 comes first on PATH.
/usr/bin/python3 tests/bulk/dask_check.py --dump "$dump" --work "$work" "$@"
