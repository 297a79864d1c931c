#!/bin/sh
# The binary archive holds, under its one folder, each program in bin/,
# its manual page, compressed, in share/man/man1/ and its source as an
# example in share/doc/operator-demos/examples/. (That the programs in it
# are static and stripped, and run, the archive tests check.)
#
#   sh archive.sh ARCHIVE PROGRAM...
#
# Exits 0 when the archive holds every file, 1 when it does not.

set -u
archive=$1
shift
top=$(basename "$archive" .tar.gz)
files=$(tar -tzf "$archive") || { echo "FAILED: cannot list $archive"; exit 1; }
failed=0
for program; do
    for file in "bin/$program" "share/man/man1/$program.1.gz" \
        "share/doc/operator-demos/examples/$program.cpp"; do
        if ! printf '%s\n' "$files" | grep -qxF "$top/$file"; then
            echo "FAILED: $archive has no $top/$file"
            failed=1
        fi
    done
done
[ "$failed" -ne 0 ] || echo "$archive holds the programs, their pages and their sources."
exit "$failed"
