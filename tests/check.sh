#!/bin/sh
# Runs one program in one setting and checks how it behaves there, or
# checks that its documentation shows its output as it is.
#
#   sh check.sh CHECK EXPECTED [EMULATOR...] PROGRAM
#
# CHECK names the setting (the list is in CMakeLists.txt beside this file),
# EXPECTED is the file holding the program's exact output and PROGRAM the
# program to run. A program built for another machine runs under the
# emulator whose command line comes before it (qemu, Wine). The README
# and the manual pages are found beside this folder.
#
# TARGET_SYSTEM in the environment names the system the program was built
# for, as CMake names it (Linux when unset); see "The target system" below.
# The setting "foreign-locale" asks the program LOCALE_PROBE, if named,
# whether the German locale can be set where the program runs (see
# there). The setting "archive" takes the binary archive from ARCHIVE
# and unpacks it into the folder NAME.archive in the current folder
# (NAME being the program's), which it empties first.
#
# Nothing is run from the temporary folder, which holds only the files
# that the checks compare: it may be on a file system that lets no
# program run (noexec).
#
# RETRY_FAILED_START in the environment (set for the tests of a build
# that runs under Wine) lets a run that fails the way Wine fails to start
# a program be tried once more; see "tried" below.
#
# Exits 0 when the program behaves, 1 when it does not, and 77 when the
# setting cannot be made on this machine.

# shellcheck disable=SC2317 # what "tried" runs, which shellcheck cannot follow
set -u
# Descriptor 9 is check.sh's own standard output, for what it says while
# a program's output goes elsewhere.
exec 9>&1
check=$1
expected=$2
shift 2
# From here on "$@" is the command that runs the program.
for program; do :; done
# The program's name, less a suffix such as .exe or .wasm.
name=$(basename "$program")
name=${name%.*}

top=$(dirname "$0")/..
page=$top/man/$name.1

work=$(mktemp -d) || exit 1
# The folder goes when the check ends and when it is interrupted. A shell
# runs no EXIT trap for a signal that ends it (dash does not), so each
# such signal has a trap of its own that removes the folder and then ends
# the shell by the same signal, for the caller to see how it ended.
trap 'rm -rf "$work"' EXIT
for signal in HUP INT TERM; do
    trap 'rm -rf "$work"; trap - EXIT '"$signal"'; kill -'"$signal"' $$' "$signal"
done
# The folder as the system names it, links resolved: strace shows that name.
work=$(cd "$work" && pwd -P) || exit 1
out=$work/out
err=$work/err
failed=0

# The target system. It decides two things that the programs leave to
# their runtime: what "\n" becomes on the way out, and the text of the
# error that a write to a pipe with no reader gets. On WASI it also
# decides how many writes the output takes and whether a standard
# descriptor can be closed at all.
output_writes=1
stdio_reopened=no
case ${TARGET_SYSTEM:-Linux} in
Windows)
    # The Windows C runtime writes standard output and standard error in
    # text mode, turning each "\n" into CR LF. Wine, which has no SIGPIPE
    # for Windows programs, fails such a write with EINVAL.
    line_end=crlf
    broken_pipe="Invalid argument"
    ;;
WASI)
    # The WebAssembly programs run under Node (cmake/toolchains/wasi-run.mjs),
    # which opens /dev/null in place of a standard descriptor that is
    # closed when it starts, so a program there never finds one closed.
    # wasi-libc, like the musl it comes from, starts standard output
    # line-buffered and learns only at its first write that it is not a
    # terminal: the first line leaves on its own, the rest in one more write.
    line_end=lf
    broken_pipe="Broken pipe"
    output_writes=2
    stdio_reopened=yes
    ;;
*)
    line_end=lf
    broken_pipe="Broken pipe"
    ;;
esac

# Puts a CR before every LF of the file $1 when the target writes CR LF.
# A last line without a line end stays as it is.
in_line_ends() {
    [ "$line_end" = crlf ] || return 0
    cr=$(printf '\r')
    if [ -n "$(tail -c 1 "$1")" ]; then
        sed "\$!s/\$/$cr/" "$1" >"$1.crlf"
    else
        sed "s/\$/$cr/" "$1" >"$1.crlf"
    fi
    mv "$1.crlf" "$1"
}

# What a working run writes: EXPECTED, in the target's line ends.
cp "$expected" "$work/expected"
in_line_ends "$work/expected"

# A failed check goes on, to find what more is wrong.
# shellcheck source=tests/lib/fail.sh
. "$(dirname "$0")/lib/fail.sh"
fail() {
    failure "$@"
    failed=1
}

# A setting that cannot be made ends the test as skipped, unless a check
# has failed already: a failure always wins over a skip.
skip() {
    echo "SKIP: $*"
    [ "$failed" -eq 0 ] || exit 1
    exit 77
}

# Wine, now and then on a busy machine, fails to start a program: the
# program writes nothing, says nothing and ends with status 1. Where
# RETRY_FAILED_START is set, such a run is tried once more, and check.sh
# says so on a line of its own, "RETRIED: ...", which run-tests.sh and
# tests/cross/run.sh gather from every test's output; a run that failed
# in any other way is not tried again, and a program that fails so every
# time still fails.
#
# tried WROTE COMMAND...: runs COMMAND, its standard input, output and
# error where the caller sent them (standard error always to $err), and
# sets status. WROTE is a command that succeeds when the run wrote to
# standard output: wrote_out where that is $out, wrote_fifo where it is
# the fifo of a traced run, unseen where it is a full device or closed
# (where a write that failed is told on standard error).
tried() {
    wrote=$1
    shift
    "$@" 9>&-
    status=$?
    [ -n "${RETRY_FAILED_START:-}" ] && [ "$status" -eq 1 ] && [ ! -s "$err" ] || return 0
    ! "$wrote" || return 0
    echo "RETRIED: $name, $check: its first try wrote nothing, said nothing and ended with status 1 (as when Wine fails to start a program)" >&9
    "$@" 9>&-
    status=$?
}
wrote_out() { [ -s "$out" ]; }
wrote_fifo() { [ "$(writes_to "$work/pipe.trace" "$work/fifo")" -gt 0 ]; }
unseen() { return 1; }

# A run that works writes exactly the expected bytes, nothing on standard
# error, and ends with status 0.
expect_success() {
    [ "$status" -eq 0 ] || fail "$name exited with status $status, not 0"
    if ! cmp -s "$work/expected" "$out"; then
        fail "$name did not write the bytes of $expected"
        echo "expected:"
        od -c "$work/expected"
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
    in_line_ends "$work/diagnostic"
    [ "$status" -eq 1 ] || fail "$name exited with status $status, not 1"
    if ! cmp -s "$work/diagnostic" "$err"; then
        fail "standard error is not the line: $(cat "$work/diagnostic")"
        echo "written:"
        cat "$err"
    fi
}

# instead WORDS... -- COMMAND...: runs COMMAND with its last word, the
# program, replaced by WORDS: another program or command line for the same
# machine, under the same emulator.
instead() {
    words=0
    while [ "$1" != -- ]; do
        set -- "$@" "$1"
        shift
        words=$((words + 1))
    done
    shift
    # "$@" is now COMMAND... WORDS...; the program is the last of COMMAND.
    program_at=$(($# - words))
    i=0
    for arg; do
        i=$((i + 1))
        [ "$i" -gt 1 ] || set --
        [ "$i" -eq "$program_at" ] || set -- "$@" "$arg"
    done
    "$@"
}

# Runs the command under strace, which records in the file $1 the system
# calls of the command and of every process it starts, each descriptor
# with the file it stands for. An emulator may write the program's output
# through a descriptor of its own (Wine does), so writes are counted by the
# file they reach, not by descriptor number. strace escapes some
# characters of a path (quotes, any byte beyond ASCII), so with -xx it
# writes every path as \xNN escapes, which hex_path writes too. Only the
# writes are traced, and --seccomp-bpf stops the processes at those alone,
# which keeps an emulator's many other calls fast.
# LeakSanitizer cannot work under a tracer, so a sanitizer build runs
# without it here, its other options kept.
traced() {
    trace=$1
    shift
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
        strace -f -xx -y --seccomp-bpf -e trace=write,writev,pwrite64,pwritev,pwritev2 \
        -o "$trace" "$@"
}

hex_path() {
    printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n' | sed 's/../\\x&/g'
}

# Counts the writes to the file $2 in a trace made by traced, which holds
# nothing but writes. A write of no bytes, which Node makes after some
# writes of the program, moves no output and is not counted.
writes_to() {
    grep -F "<$(hex_path "$2")>," "$1" | grep -cvF ', "", 0)'
}

# Documentation shows the output as lines of text, so a shown block ends
# with a line end even where the program writes none (truthdemo). That is
# the one difference allowed: compares the file $1, a block taken from the
# documentation file $2, with EXPECTED.
expect_shown() {
    cp "$expected" "$work/shown-expected"
    [ -z "$(tail -c 1 "$expected")" ] || echo >>"$work/shown-expected"
    if [ ! -s "$1" ]; then
        fail "$2 shows no output of $name"
    elif ! cmp -s "$work/shown-expected" "$1"; then
        fail "$2 does not show the output of $name as it is:"
        diff "$work/shown-expected" "$1"
    fi
}

case $check in
output)
    tried wrote_out "$@" >"$out" 2>"$err"
    expect_success
    ;;
arguments)
    tried wrote_out "$@" --help -v 42 "two words" "" >"$out" 2>"$err"
    expect_success
    ;;
stdin-closed)
    [ "$stdio_reopened" = no ] || skip "Node opens /dev/null in place of a closed standard input"
    tried wrote_out "$@" <&- >"$out" 2>"$err"
    expect_success
    ;;
stdin-endless)
    tried wrote_out "$@" </dev/zero >"$out" 2>"$err"
    expect_success
    ;;
foreign-locale)
    # German writes 3,91667 and groups digits; the programs must not care.
    # Where the locale cannot be set, the run would be in the C locale and
    # prove nothing. A locale that locale -a lists may still be out of
    # reach (LOCPATH, for one, hides the installed ones), so the question
    # is put in the run's own environment: does a number there take the
    # German decimal comma? LOCALE_PROBE (tests/locale-probe.cpp), built
    # for the programs' machine, answers it where they run, in the runtime
    # and under the emulator that they have; this machine's locale command
    # answers it for a program of this machine.
    german="LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 LANGUAGE=de"
    if [ -n "${LOCALE_PROBE:-}" ]; then
        # shellcheck disable=SC2086,SC2163 # $german: three assignments
        (export $german && tried wrote_out instead "$LOCALE_PROBE" -- "$@" >"$out" 2>"$err")
        point=$(cat "$out")
    elif command -v locale >/dev/null 2>&1; then
        # shellcheck disable=SC2086,SC2163 # $german: three assignments
        point=$(export $german && locale decimal_point 2>/dev/null)
    else
        skip "no locale command to tell whether the locale de_DE.UTF-8 can be set"
    fi
    [ "$point" = , ] ||
        skip "the locale de_DE.UTF-8 cannot be set where $name runs: it is not installed${LOCPATH+ in LOCPATH=$LOCPATH}, or that runtime has no locales"
    # shellcheck disable=SC2086,SC2163 # $german: three assignments
    (export $german && tried wrote_out "$@" >"$out" 2>"$err" && exit "$status")
    status=$?
    expect_success
    ;;
one-write)
    # Written to a file or a pipe, standard output is fully buffered, so the
    # flush at the end of the program is its only write (on WASI its
    # second: see "The target system" above). A named pipe, so that the
    # trace shows its name.
    traced /dev/null true 2>/dev/null || skip "strace is missing or cannot trace here"
    mkfifo "$work/fifo" || skip "cannot make a fifo here"

    tried wrote_out traced "$work/file.trace" "$@" >"$out" 2>"$err"
    expect_success
    writes=$(writes_to "$work/file.trace" "$out")
    [ "$writes" -eq "$output_writes" ] || fail "$name wrote to a file in $writes writes, not $output_writes"

    cat "$work/fifo" >"$out" &
    tried wrote_fifo traced "$work/pipe.trace" "$@" >"$work/fifo" 2>"$err"
    wait
    expect_success
    writes=$(writes_to "$work/pipe.trace" "$work/fifo")
    [ "$writes" -eq "$output_writes" ] || fail "$name wrote to a pipe in $writes writes, not $output_writes"
    ;;
dev-full)
    [ -w /dev/full ] || skip "this machine has no /dev/full"
    tried unseen "$@" >/dev/full 2>"$err"
    expect_write_error "No space left on device"
    ;;
stdout-closed)
    [ "$stdio_reopened" = no ] || skip "Node opens /dev/null in place of a closed standard output"
    tried unseen "$@" >&- 2>"$err"
    expect_write_error "Bad file descriptor"
    ;;
broken-pipe)
    # A pipe with no reader left: open the fifo for reading and writing,
    # open it again for writing only, then close the first descriptor. An
    # ignored SIGPIPE stays ignored in the program, so its write fails.
    mkfifo "$work/fifo" || skip "cannot make a fifo here"
    (
        trap '' PIPE
        # shellcheck disable=SC2094 # the fifo is opened twice on purpose
        exec 3<>"$work/fifo" 4>"$work/fifo" 3<&-
        tried unseen "$@" >&4 4>&- 2>"$err"
        exit "$status"
    )
    status=$?
    expect_write_error "$broken_pipe"
    ;;
readme)
    # The fenced block after the paragraph that begins with `NAME`, in the
    # section "What the programs print".
    awk -v start="\`$name\`," '
        /^## / { section = ($0 == "## What the programs print") }
        section && !seen && index($0, start) == 1 { seen = 1; next }
        seen && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }
    ' "$top/README.md" >"$work/shown"
    expect_shown "$work/shown" README.md
    ;;
manual)
    # The first example block (.EX to .EE) of the section OUTPUT, with the
    # escapes that the page needs for -, ~ and ^ read back as characters.
    awk '
        /^\.SH / { section = ($0 == ".SH OUTPUT") }
        section && /^\.EX/ { inside = 1; next }
        inside && /^\.EE/ { exit }
        inside { print }
    ' "$page" | sed -e 's/\\-/-/g' -e 's/\\(ti/~/g' -e 's/\\(ha/^/g' >"$work/shown"
    expect_shown "$work/shown" "man/$name.1"
    ;;
manual-lint)
    # The page must format without a single warning.
    if command -v groff >/dev/null 2>&1; then
        groff -man -ww -z "$page" >"$err" 2>&1
    elif command -v mandoc >/dev/null 2>&1; then
        mandoc -Tlint "$page" >"$err" 2>&1
    else
        skip "neither groff nor mandoc is installed"
    fi
    status=$?
    if [ "$status" -ne 0 ] || [ -s "$err" ]; then
        fail "man/$name.1 does not format cleanly (status $status):"
        cat "$err"
    fi
    ;;
archive)
    # The program as the binary archive hands it out: unpacked into an
    # empty folder, stripped, and run from there, where it writes its
    # output, and reports a full device, as the build's does. A Linux
    # program must be statically linked; a Windows one, run from a folder
    # with no DLL of the compiler's beside it, shows that it needs none.
    # The emulator of the archive's machine would not run another's.
    # The test archive-pack packs the archive before these tests run (they
    # need it as a CTest fixture), so a missing archive is a failure.
    if [ ! -f "${ARCHIVE:?ARCHIVE names no archive}" ]; then
        fail "there is no $ARCHIVE (the test archive-pack packs it)"
        exit 1
    fi
    # The folder is in the current one, not in the temporary folder, from
    # which a program may not be allowed to run.
    unpacked=$PWD/$name.archive
    rm -rf "$unpacked" && mkdir "$unpacked" || exit 1
    # unzip takes options from the environment (-a would turn line ends).
    unset UNZIP UNZIPOPT
    case $ARCHIVE in
    *.zip) unzip -q "$ARCHIVE" -d "$unpacked" ;;
    *) tar -xzf "$ARCHIVE" -C "$unpacked" ;;
    esac || { fail "cannot unpack $ARCHIVE"; exit 1; }
    shipped=$(find "$unpacked" -type f \( -name "$name" -o -name "$name.exe" \))
    [ -n "$shipped" ] || { fail "$ARCHIVE holds no $name"; exit 1; }
    # shellcheck source=tests/lib/static.sh
    . "$(dirname "$0")/lib/static.sh"
    if ! static_program "$shipped"; then
        fail "$name in $ARCHIVE is not statically linked: $program_kind"
    else
        case $program_kind in
        *", stripped"* | *"(stripped to external PDB)"*) ;;
        *) fail "$name in $ARCHIVE is not stripped: $program_kind" ;;
        esac
    fi

    cd "$(dirname "$shipped")" || exit 1

    tried wrote_out instead "$shipped" -- "$@" >"$out" 2>"$err"
    expect_success
    tried unseen instead "$shipped" -- "$@" >/dev/full 2>"$err"
    expect_write_error "No space left on device"

    # Beside the Windows programs, run-all.cmd runs the three in turn, each
    # under its heading "== NAME", and waits for a key: this program's
    # output must stand under its heading, ended by a line end of its own
    # where the program writes none, before the next heading or the empty
    # line that comes before the prompt.
    [ -f run-all.cmd ] || exit "$failed"
    # Beside them the guide, the licence and the changes have names that
    # Windows opens, and the guide is Windows' own: no Linux command in it.
    for doc in README.txt LICENSE.txt CHANGELOG.txt; do
        [ -f "$doc" ] || fail "$ARCHIVE has no $doc beside the programs"
    done
    for doc in README.md LICENSE CHANGELOG; do
        [ ! -e "$doc" ] || fail "$ARCHIVE has $doc, which Windows opens with nothing"
    done
    if grep -nE 'export PATH|apt-get|bin/' README.txt; then
        fail "the guide in $ARCHIVE tells Linux commands (above)"
    fi
    # cmd.exe reads a batch file in CR LF line ends: each line, the last
    # one too, ends in exactly one CR and a LF.
    cr=$(printf '\r')
    if [ -n "$(tail -c 1 run-all.cmd)" ] || ! awk -v cr="$cr" '
        substr($0, length($0)) != cr || substr($0, length($0) - 1, 1) == cr { bad = 1 }
        END { exit bad }' run-all.cmd; then
        fail "run-all.cmd in $ARCHIVE does not end every line in one CR LF:"
        od -c run-all.cmd | head -n 5
    fi
    cp "$work/expected" "$work/section-expected"
    [ -z "$(tail -c 1 "$work/expected")" ] || printf '\r\n' >>"$work/section-expected"
    tried wrote_out instead cmd /c run-all.cmd -- "$@" </dev/null >"$out" 2>"$err"
    awk -v heading="== $name$cr" -v cr="$cr" '
        inside && ($0 == cr || /^== /) { exit }
        inside { print }
        $0 == heading { inside = 1 }
    ' "$out" >"$work/section"
    cmp -s "$work/section-expected" "$work/section" || {
        fail "run-all.cmd does not show the output of $name under its heading:"
        od -c "$out"
    }
    ;;
*)
    echo "usage: sh check.sh CHECK EXPECTED [EMULATOR...] PROGRAM (unknown check '$check')"
    exit 2
    ;;
esac

exit "$failed"
