#!/bin/sh
# Makes the Windows zip alone with the documented command (docs/releasing.md,
# "make the Windows zip alone") and checks that it is the release's in
# build/dist/, byte for byte, and that the command made that zip, its
# SHA256SUMS and its .buildinfo and nothing else:
#
#   sh tests/release/one-target.sh
#
# It works on the clone that holds it, whatever folder it is started in,
# and runs as any user with MinGW-w64 and Wine (a few minutes). CI runs it
# after it made the release.

set -eu
cd "$(dirname "$0")/../.."
. tests/lib/docs.sh

. tests/lib/fail.sh

[ -f build/dist/SHA256SUMS ] || fail "no release in build/dist/: make one first (sh tests/release/make.sh)"
alone=$(doc_command docs/releasing.md "make the Windows zip alone")
echo "$alone"
sh -c "$alone"
out=build/dist-cross-windows
zip=$(cd build/dist && echo operator-demos-*-windows-x86_64.zip)
made=$(cd "$out" && LC_ALL=C ls)
expected=$(printf '%s\n' SHA256SUMS "${zip%-windows-x86_64.zip}.buildinfo" "$zip" | LC_ALL=C sort)
[ "$made" = "$expected" ] || fail "the Windows zip alone made other files: $made"
(cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "a file of $out is not as its SHA256SUMS says"
cmp "build/dist/$zip" "$out/$zip" || fail "the Windows zip made alone is not the release's"
echo "The Windows zip made alone is the release's, byte for byte."
