#!/bin/sh
# Runs one program in one setting and checks how it behaves there.
#
#   sh check.sh CHECK PROGRAM EXPECTED
#
# CHECK names the setting (the list is in CMakeLists.txt beside this file),
# PROGRAM is the program to run and EXPECTED the file holding its exact
# output. Exits 0 when the program behaves, 1 when it does not, and 77 when
# the setting cannot be made on this machine.

set -u
check=$1
program=$2
expected=$3
name=$(basename "$program")

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
out=$work/out
err=$work/err
failed=0

fail() {
    echo "FAIL: $*"
    failed=1
}

skip() {
    echo "SKIP: $*"
    exit 77
}

# A run that works writes exactly the expected bytes, nothing on standard
# error, and ends with status 0.
expect_success() {
    [ "$status" -eq 0 ] || fail "$name exited with status $status, not 0"
    if ! cmp -s "$expected" "$out"; then
        fail "$name did not write the bytes of $expected"
        echo "expected:"
        od -c "$expected"
        echo "written:"
        od -c "$out"
    fi
    if [ -s "$err" ]; then
        fail "$name wrote to standard error:"
        cat "$err"
    fi
}

# A run whose output is lost ends with status 1 (EXIT_FAILURE) and writes
# one line to standard error that names the program and the reason.
expect_write_error() {
    printf '%s: write error: %s\n' "$name" "$1" >"$work/diagnostic"
    [ "$status" -eq 1 ] || fail "$name exited with status $status, not 1"
    if ! cmp -s "$work/diagnostic" "$err"; then
        fail "standard error is not the line: $(cat "$work/diagnostic")"
        echo "written:"
        cat "$err"
    fi
}

# Runs the program under strace, which records its system calls in the
# file $1. LeakSanitizer cannot work under a tracer, so a sanitizer build
# runs without it here.
traced() {
    ASAN_OPTIONS=detect_leaks=0 strace -o "$1" "$program"
}

# Counts the writes to standard output in a trace made by traced.
writes_in() {
    grep -cE '^(write|writev|pwrite64|pwritev|pwritev2)\(1,' "$1"
}

case $check in
output)
    "$program" >"$out" 2>"$err"
    status=$?
    expect_success
    ;;
arguments)
    "$program" --help -v 42 "two words" "" >"$out" 2>"$err"
    status=$?
    expect_success
    ;;
stdin-closed)
    "$program" <&- >"$out" 2>"$err"
    status=$?
    expect_success
    ;;
stdin-endless)
    "$program" </dev/zero >"$out" 2>"$err"
    status=$?
    expect_success
    ;;
foreign-locale)
    # German writes 3,91667 and groups digits; the programs must not care.
    LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 LANGUAGE=de "$program" >"$out" 2>"$err"
    status=$?
    expect_success
    ;;
one-write)
    # Written to a file or a pipe, standard output is fully buffered, so the
    # flush at the end of the program is its only write.
    strace -o /dev/null true 2>/dev/null || skip "strace is missing or cannot trace here"
    traced "$work/file.trace" >"$out" 2>"$err"
    status=$?
    expect_success
    writes=$(writes_in "$work/file.trace")
    [ "$writes" -eq 1 ] || fail "$name wrote to a file in $writes writes, not 1"

    {
        traced "$work/pipe.trace" 2>"$err"
        echo $? >"$work/status"
    } | cat >"$out"
    status=$(cat "$work/status")
    expect_success
    writes=$(writes_in "$work/pipe.trace")
    [ "$writes" -eq 1 ] || fail "$name wrote to a pipe in $writes writes, not 1"
    ;;
dev-full)
    [ -w /dev/full ] || skip "this machine has no /dev/full"
    "$program" >/dev/full 2>"$err"
    status=$?
    expect_write_error "No space left on device"
    ;;
stdout-closed)
    "$program" >&- 2>"$err"
    status=$?
    expect_write_error "Bad file descriptor"
    ;;
broken-pipe)
    # A pipe with no reader left: open the fifo for reading and writing,
    # open it again for writing only, then close the first descriptor. An
    # ignored SIGPIPE stays ignored in the program, so its write fails.
    mkfifo "$work/fifo" || skip "cannot make a fifo here"
    (
        trap '' PIPE
        exec 3<>"$work/fifo" 4>"$work/fifo" 3<&-
        exec "$program" >&4 4>&- 2>"$err"
    )
    status=$?
    expect_write_error "Broken pipe"
    ;;
*)
    echo "usage: sh check.sh CHECK PROGRAM EXPECTED (unknown check '$check')"
    exit 2
    ;;
esac

exit "$failed"
