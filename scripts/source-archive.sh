#!/bin/bash
# Packs the release's source code into OUT (marrowby-VERSION-source.tar.gz):
# the files of the commit HEAD (git archive), or, in a copy of them made
# without git (git archive | tar -x), that copy's files but its build/
# folder. Either way the same archive, byte for byte: one folder
# marrowby-VERSION/, every time the commit's (SOURCE_DATE_EPOCH), owner and
# group 0, entries in name order, gzip without a name or a time.
#   SOURCE_DATE_EPOCH=... scripts/source-archive.sh OUT
set -euo pipefail
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."
: "${SOURCE_DATE_EPOCH:?set SOURCE_DATE_EPOCH to the commit time}"
version=$(sed -n 's/^project(Marrowby VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=marrowby-$version
stage=$(mktemp -d "${TMPDIR:-/tmp}/marrowby-source.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
    git archive --format=tar HEAD | tar -x -C "$stage/$name"
else
    tar -c --exclude=./build --exclude=./.git -f - . | tar -x -C "$stage/$name"
fi
# Modes as git keeps them: 644, or 755 for what is executable.
chmod -R u+rwX,go+rX,go-w "$stage/$name"
tar -c -C "$stage" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner "$name" | gzip -9 -n >"$out"
