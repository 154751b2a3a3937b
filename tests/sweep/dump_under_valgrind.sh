#!/bin/sh
# dump_under_valgrind.sh VALGRIND DUMP FOLDER: runs marrowby-dump over every
# file in FOLDER under valgrind, in its three forms in turn (text, JSON, the
# first module's thunks), one run per file to keep it quick. Fails on any
# valgrind error or leak, and on an exit status the dump does not define for
# these files (0 done, 1 cannot load, 2 not PE, 3 no such module).
valgrind=$1 dump=$2 folder=$3
runs=0
for file in "$folder"/*; do
    case $((runs % 3)) in
    0) options="" ;;
    1) options="--json" ;;
    *) options="--module 0" ;;
    esac
    # shellcheck disable=SC2086
    "$valgrind" --error-exitcode=99 --leak-check=full -q "$dump" $options "$file" >/dev/null 2>&1
    status=$?
    runs=$((runs + 1))
    case $status in
    0 | 1 | 2 | 3) ;;
    *)
        echo "marrowby-dump $options $file: exit status $status under valgrind"
        # shellcheck disable=SC2086
        "$valgrind" --leak-check=full -q "$dump" $options "$file" >/dev/null
        exit 1
        ;;
    esac
done
echo "$runs runs of marrowby-dump under valgrind: clean"
