# shellcheck shell=sh
# The targets of cmake/targets.txt and what each needs, for the scripts
# that build or install for them (POSIX sh, sourced from the top of the
# source tree). Each need is WHAT:PACKAGE, as cmake/targets.txt tells.

# target_presets: the presets of the list, one a line, in its order.
target_presets() {
    sed -n 's/^\([^#[:space:]][^[:space:]]*\).*/\1/p' cmake/targets.txt
}

# target_needs PRESET: the needs of PRESET, one a line; nothing, and
# status 1, for a preset that is not in the list.
target_needs() {
    awk -v preset="$1" '
        $1 == preset { for (i = 2; i <= NF; i++) print $i; found = 1 }
        END { exit !found }
    ' cmake/targets.txt
}

# need_met WHAT: WHAT is there, a command on PATH or, when it begins
# with "/", a file (a pattern may stand in it).
need_met() {
    case $1 in
    /*)
        for need_met_file in $1; do
            [ -e "$need_met_file" ] && return 0
        done
        return 1
        ;;
    *) command -v "$1" >/dev/null 2>&1 ;;
    esac
}

# needs_missing NEED...: the needs of those given that are not met, one
# a line, as WHAT:PACKAGE.
needs_missing() {
    for needs_missing_need; do
        need_met "${needs_missing_need%:*}" || printf '%s\n' "$needs_missing_need"
    done
}
