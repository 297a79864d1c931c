# shellcheck shell=sh
# The documented commands, read from the documents themselves, so that the
# tests run what a reader would type. Sourced by the tests that run them
# (POSIX sh) and by CI; each function prints what it found or, when the
# document does not hold it, says so on standard error and returns 1.

# doc_block FILE HEADING TEXT: the first ```sh block of the section headed
# HEADING (up to the next heading) in FILE that has a line beginning with
# TEXT.
doc_block() {
    HEADING=$2 TEXT=$3 awk '
        BEGIN { heading = ENVIRON["HEADING"]; text = ENVIRON["TEXT"] }
        inside && /^```$/ {
            inside = 0
            if (index("\n" block, "\n" text)) { printf "%s", block; found = 1; exit }
            next
        }
        inside { block = block $0 "\n"; next }
        /^#/ { section = ($0 == heading); next }
        section && /^```sh$/ { inside = 1; block = "" }
        END { exit !found }
    ' "$1" && return 0
    echo "$1 has no sh block with '$3' under '$2'" >&2
    return 1
}

# doc_command FILE COMMENT: the command in FILE whose line ends with the
# comment "# COMMENT", without the comment.
doc_command() {
    doc_command_found=$(sed -n "s/^\\([^ #].*[^ ]\\) *# $2\$/\\1/p" "$1")
    if [ -z "$doc_command_found" ]; then
        echo "$1 has no command that says: $2" >&2
        return 1
    fi
    printf '%s\n' "$doc_command_found"
}
