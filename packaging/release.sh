#!/bin/sh
# Makes every release file, into build/dist/:
#
#   operator-demos-VERSION-linux-ARCH.tar.gz   for each Linux machine below
#   operator-demos-VERSION-windows-x86_64.zip
#   operator-demos-VERSION.tar.gz              the source archive
#   operator-demos_VERSION-REVISION_amd64.deb  the Debian package
#   SHA256SUMS                                 for sha256sum -c
#
#   sh packaging/release.sh [--no-tests]
#
# Each binary archive comes from a build of its own, in build/dist-build/,
# linked statically, tested (under its emulator for another machine),
# packed, and then unpacked into an empty folder, where every program in
# it is run and must write its output and report a full device. The
# source archive and the Debian package come from the release and deb
# workflows. --no-tests leaves out the test suites, not the archives'
# own checks; it is for a second build that is only compared with the
# first.
#
# Where the builder sets no SOURCE_DATE_EPOCH, every file takes its time
# from the newest entry of CHANGELOG, so two runs from one commit give
# the same bytes. It runs on x86-64 Debian with the cross compilers and
# emulators of README.md's table of targets.

set -eu
cd "$(dirname "$0")/.."

tests=yes
case ${1:-} in
--no-tests) tests=no ;;
"") ;;
*) echo "usage: sh packaging/release.sh [--no-tests]" >&2; exit 2 ;;
esac

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l CHANGELOG -S Timestamp)
fi
export SOURCE_DATE_EPOCH
# What else a builder's settings would change in the files: the modes of
# the folders in every package follow the umask, and zip stores local
# times.
umask 022
export TZ=UTC

version=$(dpkg-parsechangelog -l CHANGELOG -S Version)
version=${version%-*}
dist=build/dist
rm -rf "$dist" build/dist-build
mkdir -p "$dist"

# The preset that builds for each machine, and the machine's name as
# Debian gives it; the Windows zip is named by the processor.
targets="
release        linux-amd64
cross-arm64    linux-arm64
cross-armel    linux-armel
cross-armhf    linux-armhf
cross-i386     linux-i386
cross-mips64el linux-mips64el
cross-mipsel   linux-mipsel
cross-powerpc  linux-powerpc
cross-ppc64el  linux-ppc64el
cross-riscv64  linux-riscv64
cross-s390x    linux-s390x
cross-windows  windows-x86_64
"

echo "$targets" | while read -r preset machine; do
    [ -n "$preset" ] || continue
    name=operator-demos-$version-$machine
    build=build/dist-build/$machine
    echo "=== $name"
    cmake --preset "$preset" -B "$build" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        -DDEMOS_STATIC_LINK=ON \
        -DDEMOS_ARCHIVE_NAME="$name"
    cmake --build "$build"
    if [ "$tests" = yes ]; then
        ctest --test-dir "$build" -LE archive --output-on-failure --no-tests=error
    fi
    (cd "$build" && cpack)
    ctest --test-dir "$build" -L archive --output-on-failure --no-tests=error
    archive=$(ls "$build/$name".*)
    cp "$archive" "$dist/"
done

echo "=== the source archive and the Debian package"
if [ "$tests" = yes ]; then
    cmake --workflow --preset release
    cmake --workflow --preset deb
else
    cmake --preset release
    cmake --build --preset release-source
    cmake --preset deb
    cmake --build --preset deb
    cpack --preset deb
fi
cp "build/release/operator-demos-$version.tar.gz" build/deb/operator-demos_*.deb "$dist/"

# The files in one order, whatever the builder's locale.
(cd "$dist" && sha256sum $(LC_ALL=C ls) >SHA256SUMS.part && mv SHA256SUMS.part SHA256SUMS)
echo "=== $dist"
cat "$dist/SHA256SUMS"
