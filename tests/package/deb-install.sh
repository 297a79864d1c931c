#!/bin/sh
# Installs the Debian package with apt-get, uses it and purges it: each
# program is on PATH at /usr/bin and writes its expected bytes, man finds
# each page in /usr/share/man/man1 (unless dpkg on this machine leaves
# manual pages out), and the purge leaves no file of the package. It
# changes the system, so it is for a machine or a container of its own,
# as root:
#
#   sh tests/package/deb-install.sh build/deb/operator-demos_1.0.0-1_amd64.deb
#
# or with the build folder that holds the one package, build/deb.
# The suite of the deb build holds it as the test root.deb-install,
# labelled "root" ("ctest --preset deb-root"). An operator-demos already
# installed is purged at the end too. The programs are those of the top
# CMakeLists.txt beside this folder. Exits 0 when the package behaves, 1
# when it does not, and 77 when not run as root.

set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$here/../..
[ "$#" -eq 1 ] || {
    echo "usage: sh tests/package/deb-install.sh PACKAGE.deb or BUILD FOLDER" >&2
    exit 2
}
deb=$1
if [ -d "$deb" ]; then
    set -- "$deb"/operator-demos_*.deb
    [ "$#" -eq 1 ] || { echo "FAILED: $deb holds not one package but: $*"; exit 1; }
    deb=$1
fi
# apt-get takes a package file by a path with a slash in it.
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")

# shellcheck source=tests/lib/fail.sh
. "$here/../lib/fail.sh"

[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing the Debian package needs root (it runs apt-get)"; exit 77; }
[ -f "$deb" ] || fail "there is no $deb"
programs=$(sed -n 's/^set(programs \(.*\))$/\1/p' "$top/CMakeLists.txt")
[ -n "$programs" ] || fail "$top/CMakeLists.txt has no line set(programs ...)"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

export DEBIAN_FRONTEND=noninteractive
# Another apt-get may be running: wait for it rather than fail.
apt-get install -y -q -o DPkg::Lock::Timeout=600 "$deb" || fail "apt-get could not install $deb"
failed=0
for program in $programs; do
    where=$(command -v "$program")
    if [ "$where" != "/usr/bin/$program" ]; then
        echo "FAILED: $program is at '$where', not at /usr/bin/$program"
        failed=1
    elif ! "$program" >"$work/output" || ! cmp "$work/output" "$top/tests/expected/$program.txt"; then
        echo "FAILED: $program from PATH did not write its expected bytes"
        failed=1
    else
        echo "$program from PATH writes the expected bytes"
    fi
done
if grep -rqs 'path-exclude=/usr/share/man' /etc/dpkg/dpkg.cfg.d; then
    echo "note: dpkg on this machine leaves manual pages out; not looking for them"
elif ! command -v man >/dev/null 2>&1; then
    echo "FAILED: man is not installed (Debian package man-db), so the pages cannot be looked for"
    failed=1
else
    for program in $programs; do
        page=$(man -w "$program")
        if [ "$page" != "/usr/share/man/man1/$program.1.gz" ]; then
            echo "FAILED: man finds $program at '$page', not in /usr/share/man/man1"
            failed=1
        fi
    done
    [ "$failed" -ne 0 ] || echo "man finds the pages"
fi

dpkg -L operator-demos >"$work/installed" || fail "dpkg does not list the package's files"
apt-get purge -y -q -o DPkg::Lock::Timeout=600 operator-demos || fail "apt-get could not purge the package"
left=""
while read -r path; do
    # A folder that another package owns too (/usr/bin) stays, rightly.
    [ "$path" != /. ] || continue
    if [ -e "$path" ] && { [ ! -d "$path" ] || ! dpkg -S "$path" >/dev/null 2>&1; }; then
        left="$left $path"
    fi
done <"$work/installed"
[ -z "$left" ] || fail "the purge left:$left"
echo "The purge left no file of the package."
exit "$failed"
