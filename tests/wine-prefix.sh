#!/bin/sh
# Sets up the Wine prefix that the tests of a Windows build run their
# programs in and starts Wine's server for them, or stops that server.
#
#   sh wine-prefix.sh setup WINESERVER WINE...
#   sh wine-prefix.sh stop WINESERVER
#
# WINESERVER is Wine's server program, WINE... the command that runs a
# Windows program (wine and its options, if any). WINEPREFIX in the
# environment names the prefix and TMPDIR the temporary folder, both in
# the build folder; the setup makes them if they are missing. The
# server's output goes to wine-server.log and that of setting up the
# prefix to wine-prefix.log, both in the current folder; a setup that
# fails says why and shows them.
#
# The server is started on its own and kept running (persistent) until
# "stop", so that each program joins it instead of starting Wine's
# services anew. A server that an interrupted run left running, or that
# the previous run of the setup started (a ctest --repeat given by hand
# runs a test again at once), is stopped first: wineserver will not start a second
# one for the same prefix, and says nothing when it refuses. Should
# "stop" never come, the server ends on its own a minute after its last
# program.

set -u
# shellcheck source=tests/lib/fail.sh
. "$(dirname "$0")/lib/fail.sh"
action=$1
server=$2
shift 2

# Stops the prefix's server, if one runs, and waits until it has ended.
stop_server() {
    "$server" --kill >/dev/null 2>&1
    "$server" --wait
}

case $action in
setup)
    : "${WINEPREFIX:?WINEPREFIX names no prefix}"
    mkdir -p "$WINEPREFIX" "${TMPDIR:-/tmp}" || exit 1
    stop_server
    # The server goes on in the background with its output in the log, so
    # that CTest, which waits for whatever holds the test's output open,
    # does not wait for it.
    "$server" --persistent=60 </dev/null >wine-server.log 2>&1
    status=$?
    if [ "$status" -ne 0 ]; then
        failure "$server could not start a server for $WINEPREFIX (status $status); it wrote:"
        cat wine-server.log
        exit 1
    fi
    # The first program in a new prefix fills it, which wineboot --init
    # does on its own.
    "$@" wineboot --init </dev/null >wine-prefix.log 2>&1
    status=$?
    if [ "$status" -ne 0 ]; then
        failure "wineboot --init could not set up $WINEPREFIX (status $status); it wrote:"
        cat wine-prefix.log
        echo "and the server wrote:"
        cat wine-server.log
        stop_server
        exit 1
    fi
    ;;
stop)
    stop_server
    ;;
*)
    echo "usage: sh wine-prefix.sh setup WINESERVER WINE... | stop WINESERVER"
    exit 2
    ;;
esac
