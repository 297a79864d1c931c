#!/bin/sh
# The documented commands for installing and removing (docs/building.md,
# its section "Installing what you built"), run as they are written, with
# a home folder of the test's own, in a copy of the source tree: the
# binary archive that this build made unpacked into ~/opt, its program run
# and its page found from PATH; the programs installed into ~/.local with
# cmake --install, found there by name and by man; and the removal by
# install_manifest.txt, which must leave no file behind.
#
#   sh install.sh TOP ARCHIVE MACHINE
#
# TOP is the source tree and ARCHIVE the binary archive that this build
# packed; the documented commands name the archive of a 64-bit PC
# (linux-amd64), and on another machine its own, MACHINE, takes that
# name's place. The copy and the home folder are in the folder install/
# of the current folder, never in the source tree or the temporary folder.
# Exits 0 when the commands do what the document says, 1 when they do not,
# and 77 without man (Debian's package man-db).

set -u
top=$(cd "$1" && pwd) || exit 1
archive=$2
machine=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/lib/docs.sh
. "$here/../lib/docs.sh"

# shellcheck source=tests/lib/fail.sh
. "$here/../lib/fail.sh"

command -v man >/dev/null 2>&1 || { echo "SKIP: man is not installed (Debian package man-db)"; exit 77; }

# run LOG COMMANDS: runs COMMANDS, a block of the document, as sh runs it,
# into the file LOG, which is shown when they fail.
run() {
    printf '%s\n' "$2"
    sh -euc "$2" >"$1" 2>&1 || { cat "$1"; fail "the documented commands above failed"; }
}

document=$top/docs/building.md
section="## Installing what you built"
unpack=$(doc_block "$document" "$section" "tar -xzf") || exit 1
use=$(doc_block "$document" "$section" "export PATH") || exit 1
install=$(doc_block "$document" "$section" "cmake --install") || exit 1
remove=$(doc_block "$document" "$section" "tr '\n' '\0' <build/default/install_manifest.txt") || exit 1
# The block with tar begins by making the archive with the release
# workflow: that is this build's, whose archive the test takes as it is.
unpack=$(printf '%s\n' "$unpack" | sed -e '/^cmake --workflow --preset release$/d' -e "s/-linux-amd64/-$machine/g")
use=$(printf '%s\n' "$use" | sed "s/-linux-amd64/-$machine/g")

work=$PWD/install
rm -rf "$work"
mkdir -p "$work/home" "$work/tree/build/release" || exit 1
# The source tree as the reader has it, less its build folders.
(cd "$top" && tar --exclude=./build --exclude=./.git -cf - .) | (cd "$work/tree" && tar -xf -) ||
    fail "cannot copy $top"
cp "$archive" "$work/tree/build/release/" || exit 1
cd "$work/tree" || exit 1
export HOME="$work/home"
unset MANPATH

run "$work/unpack.out" "$unpack"
cmp -s "$work/unpack.out" "$top/tests/expected/arithdemo.txt" ||
    fail "arithdemo from the unpacked archive did not write its expected output"
# The program and its page, found by name.
run "$work/use.out" "$use"
grep -q 'arithdemo' "$work/use.out" || fail "man arithdemo showed no page"

run "$work/install.out" "$install"
[ -x "$HOME/.local/bin/arithdemo" ] || fail "cmake --install put no arithdemo in ~/.local/bin"
page=$(PATH=$HOME/.local/bin:$PATH man -w arithdemo)
case $page in
"$HOME/.local/share/man/"*) ;;
*) fail "man finds arithdemo's page at '$page', not in ~/.local/share/man" ;;
esac

run "$work/remove.out" "$remove"
left=$(find "$HOME/.local" -type f)
[ -z "$left" ] || fail "removing as $document says left: $left"
echo "Installed, found by name and removed as $document says."
