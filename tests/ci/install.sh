#!/bin/sh
# Installs, as root with apt-get, what CI builds and tests with: first
# what the README's Quick start tells a newcomer to install, run as it
# stands there, then the tools that CI adds, then what each target of
# cmake/targets.txt needs that is missing. Run it from anywhere, in a
# fresh Debian 12 container to do what CI does:
#
#   sh tests/ci/install.sh [PRESET...]
#
# With presets named, the targets' packages are those of the presets alone.
# A target whose packages cannot be installed does not stop the script:
# tests/cross/run.sh then reports that target as skipped, naming what is
# missing.

set -eu
cd "$(dirname "$0")/../.."
. tests/lib/docs.sh
. tests/lib/targets.sh

if [ "$(id -u)" -ne 0 ]; then
    echo "install.sh: run it as root; it installs with apt-get" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt-get may hold dpkg's lock for a while; wait for it.
apt_install() {
    apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "$@"
}

# The Quick start's block, as a newcomer types it, but as root, without
# sudo, and answering apt-get's question. It runs apt-get update too.
quick_start=$(doc_block README.md "## Quick start" "sudo apt-get install")
printf '%s\n' "$quick_start"
sh -euc "$(printf '%s\n' "$quick_start" |
    sed -e 's/sudo //g' -e 's/apt-get install /apt-get -o DPkg::Lock::Timeout=900 install -y -q /')"

# What CI uses besides, in tests/ci/tools.txt. libc++ is tried apart
# below: without it, CI leaves out the builds with it alone.
ci_needs=$(sed '/^#/d' tests/ci/tools.txt)
# shellcheck disable=SC2086 # a list of needs, one a word
missing=$(needs_missing $ci_needs | sed 's/.*://' | sort -u)
if [ -n "$missing" ]; then
    # shellcheck disable=SC2086 # a list of package names, one a word
    apt_install $missing
fi
if ! need_met '/usr/lib/llvm-*/include/c++/v1/iostream'; then
    apt_install libc++-dev libc++abi-dev ||
        echo "note: libc++-dev and libc++abi-dev could not be installed"
fi

# The targets' packages: one install for all that is missing; should it
# fail, each target tries its own, so that one package that cannot be
# installed leaves out only its target.
# shellcheck disable=SC2046 # the presets' names, one a word
[ "$#" -gt 0 ] || set -- $(target_presets)
all=""
for preset; do
    needs=$(target_needs "$preset") || { echo "install.sh: no target '$preset' in cmake/targets.txt" >&2; exit 1; }
    # shellcheck disable=SC2086 # a list of needs, one a word
    all="$all $(needs_missing $needs | sed 's/.*://')"
done
# shellcheck disable=SC2086 # a list of package names, one a word
all=$(printf '%s\n' $all | sort -u)
if [ -n "$all" ]; then
    # shellcheck disable=SC2086 # a list of package names, one a word
    apt_install $all || for preset; do
        # shellcheck disable=SC2046 # a list of package names, one a word
        apt_install $(needs_missing $(target_needs "$preset") | sed 's/.*://' | sort -u) ||
            echo "note: the packages of $preset could not all be installed"
    done
fi
