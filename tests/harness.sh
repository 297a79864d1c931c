#!/bin/sh
# Tests of check.sh itself: that it behaves in the settings that the
# other tests never make for it.
#
#   sh harness.sh CASE ARGUMENTS...
#
#   odd-tmpdir PROGRAM        the one-write check holds with a temporary
#                             folder whose name has a non-ASCII letter and
#                             quotes, which strace shows escaped
#   asan-options PROGRAM      under strace, the sanitizers' options in
#                             ASAN_OPTIONS are added to, not replaced
#   locale-skip PROGRAM PROBE where the German locale cannot be set
#                             (LOCPATH at an empty folder), foreign-locale
#                             is skipped, not passed in the C locale
#   interrupt SIGNAL          a check ended by SIGNAL (HUP, INT or TERM)
#                             removes its temporary folder and ends by
#                             that signal
#   run-tests                 run-tests.sh fails on a skipped test, with
#                             its reason, and on a test without a time
#                             limit
#
# PROGRAM is a program of this machine, PROBE the locale-probe built with
# it. Each case works in a folder of its own, harness-CASE, in the current
# folder (the build folder), never in the temporary folder, which may let
# no program run. Exits 0 when check.sh behaves, 1 when it does not and 77
# when a tool that the case needs is missing.

set -u
case=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$PWD/harness-$case
[ "$case" != interrupt ] || work=$work-$1
rm -rf "$work"
mkdir "$work" || exit 1

fail() {
    echo "FAILED: $*"
    exit 1
}

skip() {
    echo "SKIP: $*"
    exit 77
}

# The file that holds PROGRAM's expected output.
expected() {
    echo "$here/expected/$(basename "$1").txt"
}

case $case in
odd-tmpdir)
    odd="$work/tmp ü \"quoted\" 'too'"
    mkdir "$odd"
    status=0
    TMPDIR=$odd sh "$here/check.sh" one-write "$(expected "$1")" "$1" || status=$?
    [ "$status" -ne 77 ] || exit 77
    [ "$status" -eq 0 ] || fail "the one-write check failed in the temporary folder $odd"
    [ -z "$(ls -A "$odd")" ] || fail "check.sh left $(ls -A "$odd") in its temporary folder"
    ;;
asan-options)
    # An "emulator" that notes the ASAN_OPTIONS it was given, then runs
    # the program. It finds its file in the environment, so that no path
    # is written into its code.
    # shellcheck disable=SC2016 # the variables are the written script's own
    printf '#!/bin/sh\necho "$ASAN_OPTIONS" >"$NOTED"\nexec "$@"\n' >"$work/note"
    status=0
    NOTED=$work/noted ASAN_OPTIONS=check_initialization_order=1 \
        sh "$here/check.sh" one-write "$(expected "$1")" sh "$work/note" "$1" || status=$?
    [ "$status" -ne 77 ] || exit 77
    [ "$status" -eq 0 ] || fail "the one-write check failed under the noting emulator"
    grep -q '^check_initialization_order=1:' "$work/noted" ||
        fail "under strace, check.sh dropped the caller's ASAN_OPTIONS: $(cat "$work/noted")"
    ;;
locale-skip)
    mkdir "$work/no-locales"
    status=0
    LOCPATH=$work/no-locales LOCALE_PROBE=$2 \
        sh "$here/check.sh" foreign-locale "$(expected "$1")" "$1" >"$work/out" 2>&1 || status=$?
    cat "$work/out"
    if [ "$status" -ne 77 ] || ! grep -q '^SKIP: .*de_DE' "$work/out"; then
        fail "with LOCPATH at an empty folder, foreign-locale did not skip (status $status)"
    fi
    ;;
interrupt)
    # The check runs in a session of its own (setsid), as a job from a
    # terminal would, so that the signal reaches its program ("sleep 60")
    # too. A shell leaves SIGINT ignored in what it starts in the
    # background, and a shell cannot trap a signal ignored when it
    # started, so env restores it first. The check is signalled once its
    # folder holds the expected output, so once its traps are set.
    case $1 in
    HUP) number=1 ;;
    INT) number=2 ;;
    TERM) number=15 ;;
    *) fail "no such signal: $1" ;;
    esac
    command -v setsid >/dev/null 2>&1 || skip "setsid is missing (Debian package util-linux)"
    env --default-signal=INT true 2>/dev/null ||
        skip "env cannot restore a signal (Debian package coreutils, 8.31 or newer)"
    mkdir "$work/tmp"
    TMPDIR=$work/tmp setsid env --default-signal=INT \
        sh "$here/check.sh" stdin-endless "$here/expected/arithdemo.txt" sleep 60 </dev/null &
    pid=$!
    tries=0
    while [ -z "$(find "$work/tmp" -name expected)" ] && [ "$tries" -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    kill -"$1" -"$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq $((128 + number)) ] || fail "check.sh ended by SIG$1 with status $status"
    [ -z "$(ls -A "$work/tmp")" ] || fail "check.sh ended by SIG$1 left $(ls -A "$work/tmp") in its temporary folder"
    ;;
run-tests)
    # run-tests.sh over a small project of its own, configured three
    # ways: every test ran within its limit, which passes; a test
    # skipped, whose name and reason, escaped in the JUnit file, must be
    # told; a test without a time limit, which must be named.
    mkdir "$work/project"
    cat >"$work/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(fixture NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "exit 0")
set_tests_properties(passes PROPERTIES TIMEOUT 60)
if(SKIPPED)
  add_test(NAME skipped COMMAND sh -c "echo 'SKIP: no <tool> & \"so\" on (Debian package tool)'; exit 77")
  set_tests_properties(skipped PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
if(UNTIMED)
  add_test(NAME untimed COMMAND sh -c "exit 0")
endif()
EOF
    while read -r option expected_status expected; do
        build=$work/build$option
        cmake -S "$work/project" -B "$build" "$option" >/dev/null || fail "cannot configure $work/project"
        status=0
        sh "$here/run-tests.sh" "$build" >"$work/out" 2>&1 || status=$?
        if [ "$status" -ne "$expected_status" ] || ! grep -qF -- "$expected" "$work/out"; then
            cat "$work/out"
            fail "with $option, run-tests.sh ended with status $status, not $expected_status with the line: $expected"
        fi
    done <<EOF
-DNONE=ON 0 100% tests passed
-DSKIPPED=ON 1 skipped: SKIP: no <tool> & "so" on (Debian package tool)
-DSKIPPED=ON 1 run-tests.sh: every test must run, and these were skipped: skipped
-DUNTIMED=ON 1 untimed
EOF
    ;;
*)
    fail "no such case: $case"
    ;;
esac
rm -rf "$work"
