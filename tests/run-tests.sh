#!/bin/sh
# Runs the tests of a build folder and fails unless every one of them ran:
# a failed test fails the run, and so does a skipped one, named with the
# reason that it gave, and a test without a time limit of its own; it
# names the tests that were tried again (see junit_report_retried). This
# is how CI and the release command run the suite, since neither may skip
# a test.
#
#   sh tests/run-tests.sh [--as NAME] BUILD [CTEST OPTIONS...]
#   sh tests/run-tests.sh --timeouts BUILD
#
# NAME starts the closing message (run-tests.sh by default), so that it
# names the command that the builder ran. With --timeouts it checks the
# time limits alone, for a build whose tests have run already. The limits
# come from what "ctest --show-only=json-v1" lists (timeouts.cmake reads
# it), the skips from the JUnit file that ctest writes, BUILD/tests.xml,
# where a skipped test has status="notrun" and its output, with the
# check's "SKIP:" line, in system-out.

as=run-tests.sh
timeouts_only=no
case $1 in
--as)
    as=$2
    shift 2
    ;;
--timeouts)
    timeouts_only=yes
    shift
    ;;
esac
if [ "$#" -eq 0 ]; then
    echo "usage: sh tests/run-tests.sh [--as NAME] BUILD [CTEST OPTIONS...] or --timeouts BUILD" >&2
    exit 2
fi
build=$1
shift
here=$(dirname "$0")
# A folder that is not a configured build would otherwise fail on the
# first file written into it, with a message that does not say why.
[ -f "$build/CTestTestfile.cmake" ] || {
    echo "$as: $build is no configured build folder (it has no CTestTestfile.cmake)" >&2
    exit 1
}

ctest --test-dir "$build" --show-only=json-v1 >"$build/tests.json" || exit 1
cmake -D TESTS="$build/tests.json" -P "$here/timeouts.cmake" || exit 1
[ "$timeouts_only" = no ] || exit 0

rm -f "$build/tests.xml"
status=0
# The file is named relative to the build folder.
ctest --test-dir "$build" --output-on-failure --no-tests=error --output-junit tests.xml "$@" || status=$?
if [ ! -f "$build/tests.xml" ]; then
    [ "$status" -eq 0 ] || exit "$status"
    echo "$as: ctest wrote no $build/tests.xml" >&2
    exit 1
fi
# Under Wine, check.sh tries a run again that failed the way Wine fails
# to start a program, and says so in the test's output: every such test
# is named, whether the run passed or not.
# shellcheck source=tests/lib/junit.sh
. "$here/lib/junit.sh"
junit_report_retried "$build/tests.xml" "$as" || exit 1
[ "$status" -eq 0 ] || exit "$status"

# A line "skipped NAME" for each skipped test and a line "reason NAME:
# SKIP: ..." for each "SKIP:" line of its output; the test names are the
# project's own, without quotes or spaces.
report=$(awk '
    function unescape(s) {
        gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
        gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
        return s
    }
    /<testcase / {
        name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
        skipped = ($0 ~ /status="notrun"/)
        if (skipped) print "skipped " name
    }
    skipped {
        line = $0; sub(/.*<system-out>/, "", line)
        if (line ~ /^SKIP:/) print "reason " name ": " unescape(line)
    }
' "$build/tests.xml") || exit 1
[ -n "$report" ] || exit 0
printf '%s\n' "$report" | sed -n 's/^reason //p'
# shellcheck disable=SC2046 # the test names, one a word, on one line
echo "$as: every test must run, and these were skipped:" $(printf '%s\n' "$report" | sed -n 's/^skipped //p') >&2
exit 1
