#!/bin/sh
# Installs, as root with apt-get, what CI builds and tests with. Run it
# from anywhere, in a fresh Debian 12 container to do what CI does:
#
#   sh tests/ci/install.sh                     # the Quick start's packages and CI's tools
#   sh tests/ci/install.sh --targets [PRESET...]   # the packages of the targets
#
# The first runs the README's Quick start install block as it stands
# there, then installs the tools of tests/ci/tools.txt that are missing
# and libc++ where it can. The second installs what the targets of
# cmake/targets.txt need and lacks (those named, or every target): one
# install for all of it, then, should that fail, each target's own, so
# that a package that cannot be installed leaves out only its target,
# which tests/cross/run.sh then reports as skipped.

set -eu
cd "$(dirname "$0")/../.."
. tests/lib/docs.sh
. tests/lib/targets.sh

if [ "$(id -u)" -ne 0 ]; then
    echo "install.sh: run it as root; it installs with apt-get" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt-get may hold dpkg's lock for a while: it is waited for.
# Where the package lists are missing or old (a fresh container), the
# first try fails and the lists are updated, once, before the second.
# Nothing to install is no call at all.
updated=no
apt_install() {
    [ "$#" -gt 0 ] || return 0
    apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "$@" && return 0
    [ "$updated" = no ] || return 1
    updated=yes
    apt-get -o DPkg::Lock::Timeout=900 update -q &&
        apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "$@"
}
# packages_missing NEED...: the packages of the needs not met, one a line.
packages_missing() {
    needs_missing "$@" | sed 's/.*://' | sort -u
}

if [ "${1-}" = --targets ]; then
    shift
    # shellcheck disable=SC2046 # the presets' names, one a word
    [ "$#" -gt 0 ] || set -- $(target_presets)
    all=""
    for preset; do
        needs=$(target_needs "$preset") ||
            { echo "install.sh: there is no target '$preset' in cmake/targets.txt" >&2; exit 1; }
        # shellcheck disable=SC2086 # a list of needs, one a word
        all="$all $(packages_missing $needs)"
    done
    # shellcheck disable=SC2086 # a list of package names, one a word
    all=$(printf '%s\n' $all | sort -u)
    [ -n "$all" ] || exit 0
    # shellcheck disable=SC2086 # a list of package names, one a word
    apt_install $all && exit 0
    for preset; do
        # shellcheck disable=SC2046 # a list of package names, one a word
        apt_install $(packages_missing $(target_needs "$preset")) ||
            echo "note: the packages of $preset could not all be installed"
    done
    exit 0
fi

# The Quick start's block, as a newcomer types it, but as root, without
# sudo, and answering apt-get's question.
quick_start=$(doc_block README.md "## Quick start" "sudo apt-get install")
printf '%s\n' "$quick_start"
sh -euc "$(printf '%s\n' "$quick_start" |
    sed -e 's/sudo //g' -e 's/apt-get install /apt-get -o DPkg::Lock::Timeout=900 install -y -q /')"

# What CI uses besides, in tests/ci/tools.txt. libc++ is tried apart:
# without it, CI leaves out the builds with it alone.
# shellcheck disable=SC2046 # a list of needs, one a word
missing=$(packages_missing $(sed '/^#/d' tests/ci/tools.txt))
if [ -n "$missing" ]; then
    # shellcheck disable=SC2086 # a list of package names, one a word
    apt_install $missing
fi
if ! need_met '/usr/lib/llvm-*/include/c++/v1/iostream'; then
    apt_install libc++-dev libc++abi-dev ||
        echo "note: libc++-dev and libc++abi-dev could not be installed"
fi
