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
# Every file comes from a build of its own in build/dist-build/. A binary
# archive's build is its target's preset with the programs linked
# statically; it is tested (under its emulator for another machine),
# installed stripped and packed, and the archive is then unpacked into an
# empty folder, where every program in it is run and must write its
# output and report a full device. The source archive and the Debian
# package come from builds of the release and deb presets. --no-tests
# leaves out the test suites, not the archives' own checks; it is for a
# second build that is only compared with the first.
#
# The files are the same bytes whoever makes them from one commit,
# wherever and whenever: see "Reproducible files" below. It runs on
# x86-64 Debian with the cross compilers and emulators of README.md's
# table of targets, and dpkg-dev, file, git, unzip and zip.

set -eu
cd "$(dirname "$0")/.."

tests=yes
case ${1:-} in
--no-tests) tests=no ;;
"") ;;
*) echo "usage: sh packaging/release.sh [--no-tests]" >&2; exit 2 ;;
esac

for tool in dpkg-parsechangelog file git gzip sha256sum tar unzip zip; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "release.sh: $tool is needed and not installed" >&2
        exit 1
    }
done

# Reproducible files. Every file in a package gets the time that
# SOURCE_DATE_EPOCH gives or, where the builder sets none, the date of the
# newest CHANGELOG entry, as Debian's own tools do; a date still to come
# is a mistake in CHANGELOG. The folders' modes follow the umask, zip
# stores local times, and CPack cannot pack a folder whose name goes
# beyond ASCII in the C locale, so all three are fixed here; the archives
# are packed below in one order and with one owner, whatever the file
# system and whoever packs them.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l CHANGELOG -S Timestamp)
fi
if [ "$SOURCE_DATE_EPOCH" -gt "$(date +%s)" ]; then
    echo "release.sh: SOURCE_DATE_EPOCH ($SOURCE_DATE_EPOCH) lies in the future;" \
        "is the newest CHANGELOG entry dated later than now?" >&2
    exit 1
fi
export SOURCE_DATE_EPOCH
umask 022
export TZ=UTC LC_ALL=C.UTF-8

version=$(dpkg-parsechangelog -l CHANGELOG -S Version)
version=${version%-*}
work=build/dist-build
# The files go to build/dist/ only once all of them are made.
dist=$work/dist
rm -rf build/dist "$work"
mkdir -p "$dist"

# pack BUILD NAME: installs the build stripped and packs it as the archive
# BUILD/NAME.tar.gz, or BUILD/NAME.zip for Windows, under a folder NAME.
pack() {
    stage=$1/stage
    rm -rf "$stage"
    cmake --install "$1" --prefix "$stage/$2" --strip >/dev/null
    case $2 in
    *-windows-*)
        # zip takes each file's own time.
        find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
        (cd "$stage" && find "$2" -type f | LC_ALL=C sort | zip -X -q -9 "../$2.zip" -@)
        ;;
    *)
        tar -C "$stage" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
            --owner=0 --group=0 --numeric-owner -cf - "$2" | gzip -9n >"$1/$2.tar.gz"
        ;;
    esac
}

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
    build=$work/$machine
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
    pack "$build" "$name"
    ctest --test-dir "$build" -L archive --output-on-failure --no-tests=error
    cp "$build/$name".* "$dist/"
done

echo "=== the source archive and the Debian package"
cmake --preset release -B "$work/source" -DBUILD_TESTING=OFF
cmake --build "$work/source" --target source-archive
cp "$work/source/operator-demos-$version.tar.gz" "$dist/"

cmake --preset deb -B "$work/deb"
cmake --build "$work/deb"
if [ "$tests" = yes ]; then
    ctest --test-dir "$work/deb" --output-on-failure --no-tests=error
fi
(cd "$work/deb" && cpack -G DEB)
cp "$work/deb/"operator-demos_*.deb "$dist/"

# The files in one order, whatever the builder's locale.
(cd "$dist" && sha256sum $(LC_ALL=C ls) >SHA256SUMS)
mv "$dist" build/dist
echo "=== build/dist"
cat build/dist/SHA256SUMS
