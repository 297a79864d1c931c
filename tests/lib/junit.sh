# shellcheck shell=sh
# What the JUnit file that "ctest --output-junit" writes tells of a run,
# sourced by run-tests.sh and tests/cross/run.sh. Each test is an element
# <testcase name="NAME" ...> with its output, escaped, in <system-out>.

# junit_retried FILE: a line "NAME: RETRIED: ..." for each line
# "RETRIED: ..." in the output of a test NAME of the JUnit file FILE,
# which check.sh writes for a run that it tried again.
junit_retried() {
    awk '
        /<testcase / { name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name) }
        {
            line = $0; sub(/.*<system-out>/, "", line)
            if (line !~ /^RETRIED:/) next
            gsub(/&lt;/, "<", line); gsub(/&gt;/, ">", line); gsub(/&quot;/, "\"", line)
            gsub(/&apos;/, "\047", line); gsub(/&amp;/, "\\&", line)
            print name ": " line
        }
    ' "$1"
}

# junit_report_retried FILE AS: says which tests of FILE were tried again,
# with what their first try did, AS starting the line; nothing when none.
junit_report_retried() {
    retried=$(junit_retried "$1") || return 1
    [ -n "$retried" ] || return 0
    echo "$2: these tests were tried again, the way Wine fails to start a program:"
    printf '%s\n' "$retried" | sed 's/^/  /'
}
