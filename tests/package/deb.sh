#!/bin/sh
# The Debian package, in the build that makes it (the deb preset's).
#
#   sh deb.sh pack BUILD              packs the package with cpack in BUILD,
#                                     the old ones removed first
#   sh deb.sh flags BUILD TOP         one optimisation level in each compile
#                                     command, Debian's; and in a new build of
#                                     TOP with CXXFLAGS=-O0, the packager's wins
#   sh deb.sh contents BUILD PROGRAM...
#                                     the package holds each program, its
#                                     page and source, the guide, changelog
#                                     and copyright file
#   sh deb.sh lintian BUILD           lintian finds no error and no warning
#
# The tests after "pack" take the one package that it left in BUILD. Each
# works in the current folder. Exits 0 when the package is as it should
# be, 1 when it is not, and 77 without lintian (Debian's package lintian).

set -u
case=$1
build=$2
shift 2

# shellcheck source=tests/lib/fail.sh
. "$(dirname "$0")/../lib/fail.sh"

# The package that "pack" made, the one .deb in BUILD.
package() {
    set -- "$build"/operator-demos_*.deb
    if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
        fail "$build holds not one package but: $*"
    fi
    deb=$1
}

# Fails unless each compile command of the file $1 (compile_commands.json)
# has exactly one -O option.
one_level() {
    awk '/"command"/ { if (gsub(/ -O[^ ]*/, "&") != 1) { print; bad = 1 } } END { exit bad }' "$1"
}

# Fails unless the last -O option of each compile command of the file $1
# is $2.
last_level() {
    awk -v level="$2" '/"command"/ { n = split($0, words, " "); last = ""
            for (i = 1; i <= n; i++) if (words[i] ~ /^-O/) last = words[i]
            if (last != level) { print; bad = 1 } } END { exit bad }' "$1"
}

case $case in
pack)
    rm -f "$build"/operator-demos_*.deb
    (cd "$build" && cpack -G DEB) >deb-pack.log 2>&1 || { cat deb-pack.log; fail "cpack failed"; }
    package
    echo "packed $deb"
    ;;
flags)
    top=$1
    commands=$build/compile_commands.json
    [ -f "$commands" ] || fail "$build has no compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS, which the presets set)"
    one_level "$commands" || fail "a compile command of $build has other than one -O"
    # A packager's flags come after Debian's, and so win.
    flags_build=$PWD/deb-flags
    rm -rf "$flags_build"
    (cd "$top" && CXXFLAGS="-O0 -g3" cmake --preset deb -B "$flags_build" -DBUILD_TESTING=OFF) >deb-flags.log 2>&1 ||
        { cat deb-flags.log; fail "the deb build with CXXFLAGS=-O0 did not configure"; }
    last_level "$flags_build/compile_commands.json" -O0 || fail "CXXFLAGS=-O0 does not win over Debian's -O2"
    echo "Debian's flags give one -O, and a packager's CXXFLAGS come last."
    ;;
contents)
    package
    dpkg-deb -c "$deb" >deb-files || fail "dpkg-deb cannot list $deb"
    doc=usr/share/doc/operator-demos
    files="$doc/README.md.gz $doc/changelog.Debian.gz $doc/copyright"
    for program; do
        files="$files usr/bin/$program usr/share/man/man1/$program.1.gz $doc/examples/$program.cpp"
    done
    failed=0
    for file in $files; do
        grep -q " \./$file\$" deb-files || { echo "FAILED: $deb has no /$file"; failed=1; }
    done
    [ "$failed" -ne 0 ] || echo "$deb holds the programs, their pages and sources, and its documents."
    exit "$failed"
    ;;
lintian)
    command -v lintian >/dev/null 2>&1 || { echo "SKIP: lintian is not installed (Debian package lintian)"; exit 77; }
    package
    lintian --fail-on error,warning "$deb" || fail "lintian finds errors or warnings in $deb"
    echo "lintian: no error and no warning in $deb"
    ;;
*)
    echo "usage: sh deb.sh pack|flags|contents|lintian BUILD ..."
    exit 2
    ;;
esac
