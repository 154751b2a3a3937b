#!/bin/bash
# The built marrowby-dump on what a shell hands it besides a file: process
# substitution, a FIFO, a pipe into "-", inputs without an end, and output
# that cannot be written (a full device, a pipe nobody reads), in English and
# in a Chinese locale.
#   stream_check.sh DUMP DLL LOCALES   (LOCALES: a folder holding zh_CN.UTF-8)
set -u
dump=$1 dll=$2 locales=$3
status=0
work=$(mktemp -d "${TMPDIR:-/tmp}/marrowby-stream.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    status=1
}

# expect NAME STATUS ERROR-TEXT OUTPUT COMMAND...: the command's exit status
# and its whole standard error, its standard output going to OUTPUT.
expect() {
    local name=$1 want_status=$2 want_err=$3 output=$4
    shift 4
    "$@" >"$output" 2>"$work/err"
    local got=$?
    [ "$got" = "$want_status" ] || fail "$name: exit status $got, expected $want_status"
    [ "$(cat "$work/err")" = "$want_err" ] ||
        fail "$name: standard error is '$(cat "$work/err")', expected '$want_err'"
}

english() { LC_ALL=C.UTF-8 LANGUAGE= "$@"; }
chinese() { env -u LC_ALL -u LANGUAGE LANG=zh_CN.UTF-8 LOCPATH="$locales" "$@"; }

# The same bytes however they come.
english "$dump" "$dll" >"$work/file.txt" 2>/dev/null || fail "the file itself is not dumped"
english "$dump" <(cat "$dll") >"$work/substituted.txt" || fail "process substitution failed"
cmp -s "$work/file.txt" "$work/substituted.txt" || fail "<(cat DLL) differs from the file"
cat "$dll" | english "$dump" - >"$work/piped.txt" || fail "a pipe into - failed"
cmp -s "$work/file.txt" "$work/piped.txt" || fail "a pipe into - differs from the file"
# A FIFO, with the whole DLL and with a piece shorter than a pipe holds (its
# writer is done before the reader reads): opened once and read, never
# opened, closed and opened again, which loses what the writer wrote.
head -c 1024 "$dll" >"$work/short.dll"
mkfifo "$work/fifo"
for file in "$dll" "$work/short.dll"; do
    english "$dump" "$file" >"$work/file.txt" 2>"$work/file.err"
    timeout 60 cat "$file" >"$work/fifo" &
    writer=$!
    timeout 60 env LC_ALL=C.UTF-8 LANGUAGE= "$dump" "$work/fifo" >"$work/fifo.txt" 2>/dev/null
    [ $? = 124 ] && fail "$file through a FIFO: the dump waited a minute"
    wait "$writer" || fail "$file through a FIFO: its writer did not finish"
    cmp -s "$work/file.txt" "$work/fifo.txt" || fail "$file through a FIFO differs from the file"
done

# Inputs without an end stop at 1 GiB.
too_long="cannot load the file (more than 1 GiB, the most that is read from a pipe or a device)"
expect "/dev/zero" 1 "marrowby-dump: /dev/zero: $too_long" "$work/out" english "$dump" /dev/zero
yes | english "$dump" - 2>"$work/err"
[ "$(cat "$work/err")" = "marrowby-dump: -: $too_long" ] ||
    fail "yes | marrowby-dump -: standard error is '$(cat "$work/err")'"

# Output that cannot be written says why.
for args in "$dll" "--json $dll" --help --version; do
    # shellcheck disable=SC2086
    expect "$args > /dev/full" 74 \
        "marrowby-dump: the output cannot be written: No space left on device" /dev/full \
        english "$dump" $args
done
# A pipe whose reader has gone, with SIGPIPE ignored: a FIFO opened for
# reading and writing, then its reading end closed.
mkfifo "$work/pipe"
exec 5<>"$work/pipe" 6>"$work/pipe" 5<&-
(
    trap '' PIPE
    english "$dump" "$dll" >&6 2>"$work/err"
    echo $? >"$work/status"
)
exec 6>&-
[ "$(cat "$work/status")" = 74 ] || fail "a broken pipe: exit status $(cat "$work/status")"
[ "$(cat "$work/err")" = "marrowby-dump: the output cannot be written: Broken pipe" ] ||
    fail "a broken pipe: standard error is '$(cat "$work/err")'"

# In Chinese the reason is the C library's own Chinese (glibc's catalogue).
chinese "$dump" "$dll" >/dev/full 2>"$work/err"
grep -qx "marrowby-dump: 无法写出输出：[^ -~]*" "$work/err" ||
    fail "> /dev/full in Chinese: standard error is '$(cat "$work/err")'"
chinese "$dump" "$work/missing.dll" 2>"$work/err"
grep -qx "marrowby-dump: $work/missing.dll: 载入文件失败! ([^ -~]*)" "$work/err" ||
    fail "a missing file in Chinese: standard error is '$(cat "$work/err")'"

[ "$status" = 0 ] && echo "pipes, FIFOs, endless inputs and unwritable outputs behave"
exit "$status"
