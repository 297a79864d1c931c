#!/bin/sh
# Checks a release that has been made, build/dist/, against itself and
# against the workflows' builds of the same commit:
#
#   sh tests/release/files.sh
#
# - every file has the checksum that SHA256SUMS gives it;
# - the .buildinfo names the commit checked out;
# - the release workflow's archive (build/release/), the deb workflow's
#   package (build/deb/) and the web workflow's one-file lesson
#   (build/web/) are the release's, byte for byte: the workflows make the
#   published files;
# - the site zip, listed in SHA256SUMS, holds the web workflow's site
#   (build/web/site/), every file as it is, in one folder named like the
#   zip, and nothing else.
#
# It works on the clone that holds it, whatever folder it is started in,
# and runs as any user; it needs unzip (Debian package unzip) besides
# what a release needs. CI runs it after it made the release.

set -eu
cd "$(dirname "$0")/../.."

. tests/lib/fail.sh

[ -f build/dist/SHA256SUMS ] || fail "no release in build/dist/: make one first (sh tests/release/make.sh)"
(cd build/dist && sha256sum --quiet -c SHA256SUMS) || fail "a file of build/dist/ is not as SHA256SUMS says"
grep -qx "Commit: $(git rev-parse HEAD)" build/dist/operator-demos-*.buildinfo ||
    fail "the .buildinfo does not name the commit checked out, $(git rev-parse HEAD)"

for made in build/release/operator-demos-*-linux-amd64.tar.gz build/deb/operator-demos_*.deb \
    build/web/operator-demos-lesson.html; do
    [ -f "$made" ] || fail "no $made: run the release, deb and web workflows first"
done
for made in build/release/operator-demos-*-linux-amd64.tar.gz build/deb/operator-demos_*.deb; do
    cmp "$made" "build/dist/${made##*/}" || fail "$made is not the release's ${made##*/}"
done
lesson=$(echo build/dist/operator-demos-*-lesson.html)
cmp build/web/operator-demos-lesson.html "$lesson" ||
    fail "the web workflow's one-file lesson is not the release's"
echo "The release, deb and web workflows made the release's archive, package and lesson, byte for byte."

site_zip=$(echo build/dist/operator-demos-*-site.zip)
site_top=$(basename "$site_zip" .zip)
grep -q " ${site_zip##*/}\$" build/dist/SHA256SUMS || fail "SHA256SUMS does not list ${site_zip##*/}"
outside=$(unzip -Z1 "$site_zip" | grep -v "^$site_top/" || true)
[ -z "$outside" ] || fail "$site_zip holds files outside $site_top/: $outside"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
trap 'exit 1' HUP INT TERM
unzip -q "$site_zip" -d "$unpacked"
diff -r build/web/site "$unpacked/$site_top" || fail "$site_zip does not hold the web workflow's site"
echo "$site_zip holds the web workflow's site, $(find build/web/site -type f | wc -l) files."
