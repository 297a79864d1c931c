#!/bin/sh
# Tests of check.sh itself: that each of its checks fails on a program
# with the fault that the check exists for, and passes on one without it;
# that only the way Wine fails to start a program is tried again; and that
# it behaves in the settings that the other tests never make for it.
#
#   sh check-tests.sh CASE ARGUMENTS...
#
#   checks STAND-IN PROBE     each check of check.sh but archive, run on
#                             the stand-in program (stand-in.cpp) with
#                             each of the faults that it must catch, and
#                             without one, and the document checks on
#                             documents that do and do not show the output
#   archive STAND-IN          the archive check, on archives of the stand-in
#                             (a build whose programs are static)
#   retries STAND-IN          with RETRY_FAILED_START, a run that an
#                             "emulator" fails to start the way Wine does
#                             is tried again and said to be, and none
#                             that fails another way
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
#                             limit, and names the tests tried again
#
# PROGRAM is a program of this machine, PROBE the locale-probe built with
# it. Each case works in a folder of its own, check-sh-CASE, in the
# current folder (the build folder), never in the temporary folder, which
# may let no program run. Exits 0 when check.sh behaves, 1 when it does
# not and 77 when a tool that the case needs is missing.

set -u
case=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$PWD/check-sh-$case
[ "$case" != interrupt ] || work=$work-$1
rm -rf "$work"
mkdir "$work" || exit 1

# shellcheck source=tests/lib/fail.sh
. "$here/lib/fail.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}

# The file that holds PROGRAM's expected output.
expected() {
    echo "$here/expected/$(basename "$1").txt"
}

# A copy of check.sh in a tree of its own, $work/tree, with the README and
# the manual page of the stand-in that lay_documents writes there, since
# check.sh finds those beside its folder.
lay_tree() {
    mkdir -p "$work/tree/tests/lib" "$work/tree/man"
    cp "$here/check.sh" "$work/tree/tests/"
    cp "$here/lib/static.sh" "$here/lib/fail.sh" "$work/tree/tests/lib/"
}

# lay_documents HOW: the stand-in's README and manual page, showing the
# stand-in's output ($stand_in_output) as it is (HOW "shown"), with a
# byte changed (wrong-byte), or not at all (missing); the page formats
# cleanly, or with a warning (HOW "warning").
lay_documents() {
    shown=$work/shown
    case $1 in
    shown | warning) cp "$stand_in_output" "$shown" ;;
    wrong-byte) sed '1s/^./X/' "$stand_in_output" >"$shown" ;;
    missing) : >"$shown" ;;
    esac
    {
        # shellcheck disable=SC2016 # the backquotes are Markdown's
        printf '# stand-in\n\n## What the programs print\n\n`stand-in`, a stand-in:\n\n'
        [ ! -s "$shown" ] || { echo '```'; cat "$shown"; echo '```'; }
    } >"$work/tree/README.md"
    {
        printf '.TH STAND-IN 1\n.SH NAME\nstand-in \\- a stand-in\n.SH OUTPUT\n'
        [ "$1" != warning ] || printf '.NOSUCHMACRO\n'
        [ ! -s "$shown" ] || { echo .EX; sed 's/-/\\-/g' "$shown"; echo .EE; }
    } >"$work/tree/man/stand-in.1"
}

# lay_archive HOW: the archive of the stand-in that the archive check
# unpacks, $work/stand-in.tar.gz, with the stand-in stripped, as a
# release has it; or as it was built (HOW "unstripped"); or with a
# program linked dynamically in its place, this machine's env (dynamic);
# or no archive at all (missing).
lay_archive() {
    rm -rf "$work/pack" "$work/stand-in.tar.gz" && mkdir -p "$work/pack/stand-in/bin"
    case $1 in
    missing) return ;;
    unstripped) cp "$stand_in" "$work/pack/stand-in/bin/" ;;
    dynamic) cp "$(command -v env)" "$work/pack/stand-in/bin/stand-in" ;;
    *) strip -o "$work/pack/stand-in/bin/stand-in" "$stand_in" ;;
    esac || fail "cannot lay the archive ($1)"
    tar -czf "$work/stand-in.tar.gz" -C "$work/pack" stand-in
}

# fault_table CASE: runs each row of the table on standard input,
# "CHECK FAULT STATUS MESSAGE", of the case CASE (the archive check's rows
# for "archive", the others' for "checks"):
# check.sh's CHECK on the stand-in with FAULT (or on documents or an
# archive laid so) must end with STATUS, and a failure must say MESSAGE.
# A check that cannot be made here (status 77) skips the case, once the
# other rows have run.
fault_table() {
    failures=0 skipped=
    while read -r check fault want message; do
        case $1 in
        archive) [ "$check" = archive ] || continue ;;
        *) [ "$check" != archive ] || continue ;;
        esac
        [ "$fault" != - ] || fault=
        row="$check with the fault '${fault:-none}'"
        case $check in
        readme | manual | manual-lint) lay_documents "$fault" && fault= ;;
        archive)
            lay_archive "$fault"
            case $fault in unstripped | dynamic | missing) fault= ;; esac
            ;;
        esac
        status=0
        (cd "$work" && STAND_IN_OUTPUT=$stand_in_output STAND_IN_FAULT=$fault ARCHIVE=$work/stand-in.tar.gz \
            sh "$work/tree/tests/check.sh" "$check" "$stand_in_output" "$stand_in") \
            </dev/null >"$work/out" 2>&1 || status=$?
        if [ "$status" -eq 77 ]; then
            skipped="$skipped $check ($(grep '^SKIP:' "$work/out"))"
        elif [ "$status" -ne "$want" ] || { [ "$want" -ne 0 ] && ! grep -q "^FAILED: .*$message" "$work/out"; }; then
            cat "$work/out"
            failure "$row ended with status $status, not $want${message:+ saying: $message}"
            failures=$((failures + 1))
        fi
    done
    [ "$failures" -eq 0 ] || exit 1
    [ -z "$skipped" ] || skip "these checks cannot be made here:$skipped"
}

# The table of fault_table: each check passes on the stand-in without a
# fault, and fails on the faults that it is there for. wrong-byte is in
# every check that runs the program to its end, so that none of them can
# stop comparing the bytes unseen.
faults() {
    cat <<'EOF'
output - 0
output wrong-byte 1 did not write the bytes
output no-last-line-end 1 did not write the bytes
output stderr 1 wrote to standard error
output status 1 exited with status 3, not 0
arguments - 0
arguments wrong-byte 1 did not write the bytes
arguments arguments 1 exited with status 2, not 0
stdin-closed - 0
stdin-closed wrong-byte 1 did not write the bytes
stdin-closed stdin 1 exited with status 1, not 0
stdin-endless - 0
stdin-endless wrong-byte 1 did not write the bytes
stdin-endless stdin 1 did not write the bytes
foreign-locale - 0
foreign-locale wrong-byte 1 did not write the bytes
foreign-locale locale 1 did not write the bytes
one-write - 0
one-write wrong-byte 1 did not write the bytes
one-write line-writes 1 wrote to a file in 15 writes, not 1
dev-full - 0
dev-full silent-write-error 1 exited with status 0, not 1
dev-full stderr 1 standard error is not the line
stdout-closed - 0
stdout-closed silent-write-error 1 exited with status 0, not 1
stdout-closed stderr 1 standard error is not the line
broken-pipe - 0
broken-pipe silent-write-error 1 exited with status 0, not 1
broken-pipe stderr 1 standard error is not the line
readme shown 0
readme wrong-byte 1 README.md does not show the output
readme missing 1 README.md shows no output
manual shown 0
manual wrong-byte 1 man/stand-in.1 does not show the output
manual missing 1 man/stand-in.1 shows no output
manual-lint shown 0
manual-lint warning 1 does not format cleanly
archive - 0
archive wrong-byte 1 did not write the bytes
archive silent-write-error 1 exited with status 0, not 1
archive unstripped 1 is not stripped
archive dynamic 1 is not statically linked
archive missing 1 there is no
EOF
}

case $case in
checks | archive)
    stand_in=$1
    stand_in_output=$here/expected/arithdemo.txt
    [ "$case" = checks ] || command -v strip >/dev/null 2>&1 || skip "strip is missing (Debian package binutils)"
    lay_tree
    if [ "$case" = checks ]; then
        faults | LOCALE_PROBE=$2 fault_table checks || exit
    else
        faults | fault_table archive || exit
    fi
    ;;
retries)
    # An "emulator" that fails its runs whose numbers are in the list
    # FAILS ("1,2": the first two) the way HOW says, counting its runs in
    # the file COUNT, and runs the program in the others: silent is how
    # Wine fails to start a program (nothing written, nothing said,
    # status 1); said, status and wrote fail otherwise.
    # shellcheck disable=SC2016 # the variables are the written script's own
    printf '%s\n' '#!/bin/sh' 'runs=$(($(cat "$COUNT") + 1)); echo "$runs" >"$COUNT"' \
        'case ,$FAILS, in *,$runs,*) case $HOW in' \
        'silent) exit 1 ;; said) echo "cannot start" >&2; exit 1 ;; status) exit 2 ;; wrote) echo 1; exit 1 ;;' \
        'esac; esac' 'exec "$@"' >"$work/emulator"
    # Each row: the check, HOW and FAILS, RETRY_FAILED_START (yes or
    # no), the status that check.sh must end with, the runs it must make
    # and whether it must say that it tried again. one-write runs the
    # program twice, to a file and then to a pipe.
    while read -r check how fails retry want runs retried; do
        [ "$retry" = yes ] || retry=
        echo 0 >"$work/count"
        status=0
        COUNT=$work/count HOW=$how FAILS=$fails RETRY_FAILED_START=$retry STAND_IN_OUTPUT=$here/expected/arithdemo.txt \
            sh "$here/check.sh" "$check" "$here/expected/arithdemo.txt" sh "$work/emulator" "$1" \
            </dev/null >"$work/out" 2>&1 || status=$?
        row="$check, the emulator failing run $fails $how, RETRY_FAILED_START=${retry:-unset}"
        said=no
        ! grep -q "^RETRIED: stand-in, $check: its first try wrote nothing" "$work/out" || said=yes
        if [ "$status" -ne "$want" ] || [ "$(cat "$work/count")" -ne "$runs" ] || [ "$said" != "$retried" ]; then
            cat "$work/out"
            fail "$row: check.sh ended with status $status in $(cat "$work/count") run(s), saying it tried again: $said; not $want in $runs, $retried"
        fi
    done <<EOF
output silent 1 yes 0 2 yes
output silent 1 no 1 1 no
output silent 1,2 yes 1 2 yes
output said 1 yes 1 1 no
output status 1 yes 1 1 no
output wrote 1 yes 1 1 no
dev-full silent 1 yes 0 2 yes
dev-full said 1 yes 1 1 no
one-write silent 2 yes 0 3 yes
one-write wrote 2 yes 1 2 no
EOF
    ;;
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
    # run-tests.sh over a small project of its own, configured four
    # ways: every test ran within its limit, which passes; a test
    # skipped, whose name and reason, escaped in the JUnit file, must be
    # told; a test without a time limit, which must be named; tests that
    # check.sh says it tried again, which must be named with what it
    # said, the one that failed too.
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
if(RETRIED)
  add_test(NAME retried COMMAND sh -c "echo 'RETRIED: x, output: its first try <wrote> & \"said\" nothing'")
  add_test(NAME retried-failed COMMAND sh -c "echo 'RETRIED: y, output: its first try'; exit 1")
  set_tests_properties(retried retried-failed PROPERTIES TIMEOUT 60)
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
-DRETRIED=ON 8 run-tests.sh: these tests were tried again, the way Wine fails to start a program:
-DRETRIED=ON 8   retried: RETRIED: x, output: its first try <wrote> & "said" nothing
-DRETRIED=ON 8   retried-failed: RETRIED: y, output: its first try
EOF
    ;;
*)
    fail "no such case: $case"
    ;;
esac
rm -rf "$work"
