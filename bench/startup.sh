#!/bin/sh
# What one run of each release binary costs, beside /bin/true.
#
#   sh bench/startup.sh
#
# Builds the release preset, then runs every program and /bin/true with
# standard output going to a file and prints, for each:
#
#   instructions  instructions the whole process executes, loader included,
#                 counted by valgrind's callgrind: the same count on a busy
#                 machine as on an idle one
#   syscalls      system calls the process makes (strace)
#   writes        write(2) calls to standard output (strace)
#   peak KiB      peak resident memory (GNU time)
#
# Each figure has its ratio to /bin/true's beside it. This prints figures
# and judges none of them: it exits 0 whatever the numbers are. A figure
# shows as "-" when the tool that measures it is not installed.

set -eu
cd "$(dirname "$0")/.."
# The programs, from their one list: set(programs ...) in the top
# CMakeLists.txt.
programs=$(sed -n 's/^set(programs \(.*\))$/\1/p' CMakeLists.txt)

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

have() {
    command -v "$1" >/dev/null 2>&1
}

instructions() {
    have valgrind || { echo -; return; }
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" "$1" >"$work/out" 2>/dev/null || true
    awk '/^summary:/ { print $2 }' "$work/callgrind"
}

trace() {
    have strace || { rm -f "$work/trace"; return; }
    strace -qq -o "$work/trace" "$1" >"$work/out" 2>/dev/null || true
}

syscalls() {
    [ -f "$work/trace" ] || { echo -; return; }
    grep -cE '^[a-z_0-9]+\(' "$work/trace" || true
}

writes() {
    [ -f "$work/trace" ] || { echo -; return; }
    grep -cE '^(write|writev|pwrite64|pwritev2?)\(1,' "$work/trace" || true
}

peak() {
    [ -x /usr/bin/time ] || { echo -; return; }
    /usr/bin/time -f %M -o "$work/time" "$1" >"$work/out" 2>/dev/null || true
    cat "$work/time"
}

measure() {
    trace "$1"
    echo "$(instructions "$1") $(syscalls) $(writes) $(peak "$1")"
}

true_figures=$(measure /bin/true)

printf '%-10s %13s %6s %9s %6s %7s %9s %6s\n' \
    program instructions ratio syscalls ratio writes "peak KiB" ratio
{
    echo "true $true_figures $true_figures"
    for program in $programs; do
        echo "$program $(measure "build/release/$program") $true_figures"
    done
} | awk '
    function ratio(a, b) { return (a == "-" || b == "-" || b == 0) ? "-" : sprintf("%.2f", a / b) }
    { printf "%-10s %13s %6s %9s %6s %7s %9s %6s\n",
             $1, $2, ratio($2, $6), $3, ratio($3, $7), $4, $5, ratio($5, $9) }'
