#!/bin/sh
# Builds and tests targets of cmake/targets.txt, each by its workflow
# preset (configure, build, test under its emulator), and ends with a
# table of them: the tests passed and skipped, from the JUnit file that the
# workflow's test preset writes (build/PRESET/tests.xml), and the result.
#
#   sh tests/cross/run.sh [--table FILE] [PRESET...]
#
# Without presets it runs every target of the list. A target fails when
# its workflow fails, when a test of its build has no time limit, or when
# it writes outside its build folder: a cross target's build and tests get
# a home folder and a temporary folder of their own, which must stay
# empty (Wine, for one, would add to the user's menus and leave a folder
# for its server behind). A target whose tools are missing is not built:
# its row says SKIPPED and names them, with their Debian packages, and it
# fails nothing. The tests that check.sh tried again, the way Wine fails
# to start a program, are named under the table. Each target's output goes to build/PRESET.log as well;
# --table writes the table to FILE too. The exit status is 1 when a
# target failed.

set -u
cd "$(dirname "$0")/../.." || exit 1
. tests/lib/targets.sh
. tests/lib/junit.sh

table_file=
if [ "${1-}" = --table ]; then
    table_file=$2
    shift 2
fi
# shellcheck disable=SC2046 # the presets' names, one a word
[ "$#" -gt 0 ] || set -- $(target_presets)

# junit_figure FILE NAME: the figure NAME (tests, failures, skipped) of
# the run that ctest recorded in the JUnit file FILE, whose testsuite
# element has each of them on a line of its own.
junit_figure() {
    sed -n "s/^[[:space:]]*$2=\"\([0-9]*\)\"\$/\1/p" "$1" | head -n 1
}

table=$(printf '%-15s %13s %14s  %s' target "tests passed" "tests skipped" result)
row() {
    table=$(printf '%s\n%-15s %13s %14s  %s' "$table" "$@")
}
failed=no
retried=
mkdir -p build
for preset; do
    echo "--- $preset"
    if ! needs=$(target_needs "$preset"); then
        echo "run.sh: no target '$preset' in cmake/targets.txt" >&2
        row "$preset" - - "FAILED: not a target"
        failed=yes
        continue
    fi
    # shellcheck disable=SC2086 # a list of needs, one a word
    missing=$(needs_missing $needs | sed 's/\(.*\):\(.*\)/\1 (Debian package \2)/' | tr '\n' ' ')
    if [ -n "$missing" ]; then
        row "$preset" - - "SKIPPED: missing ${missing% }"
        continue
    fi
    log=build/$preset.log
    junit=build/$preset/tests.xml
    rm -f "$junit"
    own=
    case $preset in
    cross-*)
        own=$(mktemp -d)
        mkdir "$own/home" "$own/tmp"
        ;;
    esac
    # The workflow's status goes through a file, past tee.
    {
        if [ -n "$own" ]; then
            HOME=$own/home TMPDIR=$own/tmp cmake --workflow --preset "$preset" 2>&1
        else
            cmake --workflow --preset "$preset" 2>&1
        fi
        echo $? >"$log.status"
    } | tee "$log"
    result=passed
    if [ "$(cat "$log.status")" != 0 ] || ! sh tests/run-tests.sh --timeouts "build/$preset"; then
        result=FAILED
    fi
    rm -f "$log.status"
    if [ -n "$own" ]; then
        left=$(find "$own" -mindepth 2)
        if [ -n "$left" ]; then
            printf 'FAILED: %s wrote outside its build folder:\n%s\n' "$preset" "$left" >&2
            result=FAILED
        fi
        rm -rf "$own"
    fi
    [ "$result" = passed ] || failed=yes
    # None where the workflow never got to the tests.
    passed=- skipped=-
    if [ -f "$junit" ]; then
        skipped=$(junit_figure "$junit" skipped)
        passed=$(($(junit_figure "$junit" tests) - $(junit_figure "$junit" failures) - skipped))
        more=$(junit_report_retried "$junit" "$preset")
        [ -z "$more" ] || retried="$retried
$more"
    fi
    row "$preset" "$passed" "$skipped" "$result"
done

# The tests tried again (under Wine, see check.sh) go below the table.
table=$table$retried
echo
printf '%s\n' "$table"
[ -z "$table_file" ] || printf '%s\n' "$table" >"$table_file"
[ "$failed" = no ]
