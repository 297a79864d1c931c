#!/bin/sh
# Makes every release file again, from another clone of the same commit,
# and compares them with the release in build/dist/ (compare.sh): they
# must be the same bytes.
#
#   sh tests/release/again.sh [TARGET...]
#
# Given targets, as the release command takes them, it makes theirs alone
# again and compares them with build/dist-TARGET/, which the release
# command made for them first: a quicker check of one target's files.
#
# The second release is made in another folder (its name with a space and
# a letter beyond ASCII), later (faketime, three days on), by another user
# (nobody, with setpriv), under another umask, time zone and locale,
# without the test suites (--no-tests), in a build folder on another file
# system (a tmpfs), and with what a builder's environment may hold that
# must not reach the files: a compiler and flags, tar's, gzip's and zip's
# options, Debian's flag settings, and git attributes that leave a file
# out of an archive. (The release command passes faketime's clock on to
# the builds; without the tests, since under it Wine misses a closed
# standard output.)
#
# It must run as root, since it mounts a file system and becomes another
# user: in CI, or in a container, as docs/testing.md tells. It needs
# faketime (Debian package faketime) besides what a release needs, and
# shows with diffoscope (diffoscope-minimal) how a file differs,
# installing that with apt-get when a file does. What it mounts is
# unmounted and its folder removed when it ends, however it ends.

set -eu
cd "$(dirname "$0")/../.."
. tests/lib/docs.sh

. tests/lib/fail.sh

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: again.sh runs as root (in CI, or in a container): it mounts a file system and becomes the user nobody"
    exit 77
fi
command -v faketime >/dev/null || fail "again.sh needs faketime (Debian package faketime)"
release=$(doc_command docs/releasing.md "make every release file")
# The targets go into the command line of the second release: names of
# targets alone, which the release command checks in its turn.
for target; do
    case $target in
    '' | -* | *[!a-z0-9-]*) fail "'$target' is not the name of a target" ;;
    esac
done
if [ "$#" -eq 0 ]; then
    [ -f build/dist/SHA256SUMS ] || fail "no release in build/dist/: make one first (sh tests/release/make.sh)"
else
    release="$release $*"
fi

# Its own folder in the temporary folder, which any user can reach.
top=$(mktemp -d)
second="$top/second clone ü"
mounted=no
clean_up() {
    if [ "$mounted" = yes ]; then
        umount "$second/build" || true
    fi
    rm -rf "$top"
}
trap clean_up EXIT
trap 'exit 1' HUP INT TERM
chmod 755 "$top"
# The compiler's brotli copies that the first release made, keyed by what
# they compress and checked again as they are taken (compress.mjs), in a
# folder that nobody can read.
cache=
if [ -n "${DEMOS_BROTLI_CACHE:-}" ] && [ -d "$DEMOS_BROTLI_CACHE" ]; then
    cache=$top/brotli-cache
    cp -R "$DEMOS_BROTLI_CACHE" "$cache"
    chown -R nobody:nogroup "$cache"
fi
git clone -q . "$second"
mkdir -p "$second/home/.config/dpkg" "$second/build"
echo 'APPEND CXXFLAGS -O0 -fno-inline' >"$second/home/.config/dpkg/buildflags.conf"
echo 'README.md export-ignore' >"$second/.git/info/attributes"
echo 'LICENSE export-ignore' >"$second/home/attributes"
printf '[core]\n\tattributesFile = %s\n[tar]\n\tumask = 0077\n' "$second/home/attributes" >"$second/home/.gitconfig"
mount -t tmpfs -o size=4g tmpfs "$second/build"
mounted=yes
chown -R nobody:nogroup "$second"
log=$top/second-release.log
echo "$release --no-tests, again, in $second"
if ! (
    cd "$second"
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env HOME="$second/home" LC_ALL=C TZ=Pacific/Chatham DEMOS_BROTLI_CACHE="$cache" \
        CXX=clang++ CXXFLAGS=-g LDFLAGS=-Wl,--build-id=sha1 CPPFLAGS=-DNDEBUG \
        ZIPOPT=-l TAR_OPTIONS=--format=posix GZIP=-1 \
        DEB_CXXFLAGS_APPEND=-O0 DEB_BUILD_MAINT_OPTIONS=hardening=-all \
        faketime '+3 days' sh -c "umask 077 && $release --no-tests"
) >"$log" 2>&1; then
    cat "$log"
    fail "the second release failed"
fi
# The later clock reached the builds, not only the command: their files
# are dated three days on.
[ -n "$(find "$second/build" -newermt '+2 days' -print -quit)" ] ||
    fail "the second release's builds did not run three days later (faketime did not reach them)"
# The folder that the release command made, as it names it last: for
# some targets alone, their names joined in the command's own order.
dist=$(sed -n 's/^=== \(build\/dist[^ ]*\)$/\1/p' "$log" | tail -n 1)
if [ -z "$dist" ] || [ ! -f "$dist/SHA256SUMS" ]; then
    fail "no ${dist:-build/dist}/SHA256SUMS to compare with: make the release of the same targets first"
fi
if ! sh tests/release/compare.sh "$dist" "$second/$dist"; then
    if ! command -v diffoscope >/dev/null 2>&1 &&
        apt-get install -y -q -o DPkg::Lock::Timeout=900 --no-install-recommends diffoscope-minimal >/dev/null; then
        sh tests/release/compare.sh "$dist" "$second/$dist" || true
    fi
    exit 1
fi
