#!/bin/sh
# Runs shellcheck over every shell script of the project: CI's script
# .ci/run and every *.sh file outside the build folders, each checked as
# the shell that its first line names.
#
#   sh tests/shellcheck.sh <source folder>
#
# A diagnostic on code that is meant as it is, such as a list split into
# words on purpose, is turned off on that line alone, with its reason:
#
#   # shellcheck disable=SC2086 # $packages is a list of words
#
# A user's own .shellcheckrc is not read, so that the result is the same
# for everyone. Without shellcheck, the test is skipped (exit 77).

if ! command -v shellcheck >/dev/null 2>&1; then
    echo "SKIP: shellcheck is not installed (Debian package shellcheck)"
    exit 77
fi
cd "$1" || exit 1

# The scripts' names are the project's own, without spaces or line ends.
scripts=$(find . \( -path ./build -o -path ./.git -o -name node_modules \) -prune \
    -o -type f -name '*.sh' -print | LC_ALL=C sort)
# shellcheck disable=SC2086 # the scripts' names, one a word
exec shellcheck --norc .ci/run $scripts
