#!/bin/sh
# The release command's refusals. Each case runs the documented command
# (docs/releasing.md: "make every release file", or "make the Windows zip
# alone") in a clone of its own that holds a last release in build/dist/,
# and passes when the command refused, with its reason, before it began to
# build anything, and left the last release as it was.
#
#   sh tests/release/refuse.sh CASE    one case, in the folder release-refuse-CASE here
#   sh tests/release/refuse.sh --list  the cases, one a line
#
# The folder is removed when the case passes and kept when it fails, with
# the command's output in release.log.
#
# The clone is made from the source's commit, with the source's changes
# that are not committed yet added as a commit of the clone's own: so a
# change to the release command is tested before it is committed. A case
# that needs a command from outside the Quick start's packages builds a
# PATH of its own, of links to every command of this PATH but the one it
# takes away, so it needs neither qemu nor Wine installed.
#
# Exits 0 when the command refused as it should, 1 when it did not, and 77
# when the case cannot be made here: the source is not a git clone (an
# unpacked source archive, where the release command refuses everything
# anyway), or a tool that the case needs is missing.

set -u
here=$(cd "$(dirname "$0")" && pwd -P)
top=$(cd "$here/../.." && pwd -P)

# Every case, in one list: the test suite registers one test for each.
cases="changed-tree hidden-change versions-differ changelog-unreadable
epoch-letters epoch-fraction epoch-negative epoch-space epoch-empty
from-a-subfolder missing-emulator missing-wine missing-wine-one-target
one-target-needs-its-own unknown-target second-run unpacked-source"

if [ "${1:-}" = --list ]; then
    # shellcheck disable=SC2086 # the cases, one a word
    printf '%s\n' $cases
    exit 0
fi
name=${1:?usage: sh tests/release/refuse.sh CASE | --list}

# shellcheck source=tests/lib/fail.sh
. "$here/../lib/fail.sh"
failing="release refusal '$name'"

skip() {
    echo "SKIP: $*"
    exit 77
}

# A commit for the clone, by a committer of the test's own, whatever the
# user's git settings.
commit() {
    git -c user.name="Release test" -c user.email=release-test@operator-demos.example.org \
        commit -q "$@"
}

# Runs a command of the case, which a refusal ends in a second or two: one
# that goes on to build is stopped after a minute, well within the test's
# time limit.
within() {
    timeout 60 "$@"
}

# A folder of links to every command on PATH but the one named, for a
# machine without it. Where two folders of PATH have a command of the same
# name, the first one's is linked, as the shell would find it.
path_without() {
    dir=$work/path-without-$1
    mkdir "$dir" || exit 1
    old_ifs=$IFS
    IFS=:
    for folder in $PATH; do
        case $folder in /*) ;; *) continue ;; esac
        # ln stops at no name that is there already, and says so: quietly.
        ln -s "$folder"/* "$dir"/ 2>/dev/null
    done
    IFS=$old_ifs
    rm -f "$dir/$1"
    echo "$dir"
}

# Each case sets, besides its code:
#   reason  the lines, each a fixed text, that the refusal must show
#   absent  a text that it must not show (empty: none)
#   at      the folder of the clone in which the last release lies and the
#           command runs
#   needs   a command that the case cannot be made without, as
#           COMMAND:PACKAGE (empty: none beyond git)
# The case's code, run_case, runs in the clone with the release commands
# in $release and $alone, and ends by running one of them.
absent=
at=.
needs=
case $name in
changed-tree)
    reason="These files have changes that are not committed
arithdemo/arithdemo.cpp"
    run_case() {
        sed -i '1s|^|// An edit not committed.\n|' arithdemo/arithdemo.cpp
        within sh -c "$release"
    }
    ;;
hidden-change)
    reason="git is told not to look for changes in these files
README.md"
    run_case() {
        git update-index --assume-unchanged README.md
        echo edit >>README.md
        within sh -c "$release"
    }
    ;;
versions-differ)
    reason="names version '1.0.0' and the newest CHANGELOG entry '1.0.1-1'"
    needs=dpkg-parsechangelog:dpkg-dev
    run_case() {
        {
            printf 'operator-demos (1.0.1-1) unstable; urgency=medium\n\n  * Next.\n\n'
            printf ' -- Release test <release-test@operator-demos.example.org>  %s\n\n' "$(date -R)"
            cat CHANGELOG
        } >CHANGELOG.new && mv CHANGELOG.new CHANGELOG
        commit -am "Next"
        within sh -c "$release"
    }
    ;;
changelog-unreadable)
    reason="CHANGELOG cannot be read"
    needs=dpkg-parsechangelog:dpkg-dev
    run_case() {
        echo "not a changelog" >CHANGELOG
        commit -am "Bad"
        within sh -c "$release"
    }
    ;;
epoch-letters | epoch-fraction | epoch-negative | epoch-space | epoch-empty)
    reason="SOURCE_DATE_EPOCH must be a whole number of seconds"
    case $name in
    epoch-letters) epoch=abc ;;
    epoch-fraction) epoch=1.5 ;;
    epoch-negative) epoch=-5 ;;
    epoch-space) epoch=" 12" ;;
    epoch-empty) epoch= ;;
    esac
    run_case() {
        within env SOURCE_DATE_EPOCH="$epoch" sh -c "$release"
    }
    ;;
from-a-subfolder)
    # Started from another folder, the command still checks the clone.
    reason="SOURCE_DATE_EPOCH must be a whole number of seconds"
    run_case() {
        cd packaging && within env SOURCE_DATE_EPOCH=x sh release.sh
    }
    ;;
missing-emulator)
    reason="qemu-arm-static (Debian package qemu-user-static)"
    run_case() {
        within env PATH="$(path_without qemu-arm-static)" sh -c "$release"
    }
    ;;
missing-wine)
    reason="wine (Debian package wine)"
    run_case() {
        within env PATH="$(path_without wine)" sh -c "$release"
    }
    ;;
missing-wine-one-target)
    reason="wine (Debian package wine)"
    run_case() {
        within env PATH="$(path_without wine)" sh -c "$alone"
    }
    ;;
one-target-needs-its-own)
    # The Windows zip alone needs no qemu: without it, the command refuses
    # for another reason and does not name qemu.
    reason="SOURCE_DATE_EPOCH must be a whole number of seconds"
    absent=qemu
    run_case() {
        within env PATH="$(path_without qemu-arm-static)" SOURCE_DATE_EPOCH=x sh -c "$alone"
    }
    ;;
unknown-target)
    reason="There is no target 'cross-vax'. The targets are: release cross-arm64"
    run_case() {
        within sh -c "$release cross-vax"
    }
    ;;
second-run)
    # The first run holds the clone's lock. The second is refused for that
    # whatever else it lacks; the malformed SOURCE_DATE_EPOCH makes sure
    # that it builds nothing should it not be.
    reason="another release is being made in this clone"
    run_case() {
        mkdir -p build
        flock build/release.lock timeout 60 env SOURCE_DATE_EPOCH=x sh -c "$release"
    }
    ;;
unpacked-source)
    reason="is not the top of a git clone."
    at=unpacked
    run_case() {
        git archive --prefix=unpacked/ HEAD | tar -xf -
        rm -rf .git
        mkdir -p unpacked/build/dist
        echo last >unpacked/build/dist/last-release
        cd unpacked && within sh -c "$release"
    }
    ;;
*)
    # shellcheck disable=SC2086 # the cases, one a word
    echo "refuse.sh: there is no case '$name'; the cases are:" $cases >&2
    exit 2
    ;;
esac

command -v git >/dev/null 2>&1 || skip "the release refusals need git (Debian package git)"
if [ -n "$needs" ] && ! command -v "${needs%:*}" >/dev/null 2>&1; then
    skip "the release refusal '$name' needs ${needs%:*} (Debian package ${needs#*:})"
fi
if [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" != "$top" ]; then
    skip "$top is not a git clone (an unpacked source archive?): the release refusals are tested in a clone of one"
fi

. "$top/tests/lib/docs.sh"
release=$(doc_command "$top/docs/releasing.md" "make every release file") || exit 1
alone=$(doc_command "$top/docs/releasing.md" "make the Windows zip alone") || exit 1

work=$PWD/release-refuse-$name
clone=$work/clone
rm -rf "$work"
mkdir "$work" || exit 1
git clone -q "$top" "$clone" || fail "cannot clone $top"
changes=$work/changes.patch
git -C "$top" diff --binary HEAD >"$changes" || exit 1
if [ -s "$changes" ]; then
    (cd "$clone" && git apply --index "$changes" && commit -m "Changes not yet committed") ||
        fail "cannot add the changes not yet committed to the clone"
fi
mkdir -p "$clone/build/dist"
echo last >"$clone/build/dist/last-release"

log=$work/release.log
status=0
(cd "$clone" && run_case) >"$log" 2>&1 || status=$?
shown() {
    echo "--- what the release command said:"
    cat "$log"
}
[ "$status" -ne 0 ] || { shown; fail "the release command did not refuse"; }
echo "$reason" | while IFS= read -r line; do
    grep -qF -- "$line" "$log" || { shown; fail "no reason '$line'"; }
done || exit 1
if [ -n "$absent" ] && grep -qF -- "$absent" "$log"; then
    shown
    fail "it named $absent, which it does not need"
fi
if grep -q '^=== ' "$log" || [ -e "$clone/$at/build/dist-build" ]; then
    shown
    fail "it began to build"
fi
[ "$(cat "$clone/$at/build/dist/last-release" 2>/dev/null)" = last ] || fail "the last release is gone"
echo "refused, $name: $(grep -F -- "$(echo "$reason" | head -n 1)" "$log" | head -n 1 | sed 's/^ *//')"
rm -rf "$work"
