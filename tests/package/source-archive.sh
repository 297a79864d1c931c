#!/bin/sh
# The source archive, as the release workflow makes it, and what a reader
# does with it.
#
#   sh source-archive.sh files TOP BUILD ARCHIVE
#   sh source-archive.sh build ARCHIVE
#
# files: makes ARCHIVE with the target source-archive of the release
# build BUILD while TOP, the git clone, holds a file that git does not
# track, and checks that the archive holds exactly the files that git
# tracks in the commit checked out: that file stays out.
#
# build: unpacks ARCHIVE into a folder whose name holds the words with
# which compilers refuse an option, spaces, a character beyond ASCII and
# quotes (not a colon: Make cannot build in such a folder), and runs the
# documented commands there: an in-source build is refused; the one-file
# builds of docs/building.md, with g++ and with clang++, write each
# program's expected output; the Quick start's run command, then an
# install; its test command, with Ninja; a release build, whose programs
# are static; the source archive is refused without git, with the
# reason; and a new CHANGELOG entry and LICENSE make a new Debian package
# with that changelog and copyright. It works in the folder source-build/
# of the current folder.
#
# Exits 0 when all is as it should be, 1 when it is not, and 77 when a
# tool is missing, named with its Debian package.

set -u
case=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/lib/docs.sh
. "$here/../lib/docs.sh"
# shellcheck source=tests/lib/static.sh
. "$here/../lib/static.sh"

# shellcheck source=tests/lib/fail.sh
. "$here/../lib/fail.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}

# needs COMMAND:PACKAGE...: skips unless every COMMAND is there.
needs() {
    missing=""
    for need; do
        command -v "${need%:*}" >/dev/null 2>&1 || missing="$missing ${need%:*} (Debian package ${need#*:})"
    done
    [ -z "$missing" ] || skip "this test needs:$missing"
}

case $case in
files)
    top=$1
    build=$2
    archive=$3
    needs git:git
    [ -e "$top/.git" ] || skip "$top is not a git clone, from which alone the source archive is made"
    # A file made after cloning, which git does not track. It goes when
    # the test ends, however it ends.
    stray=$top/stray-file-not-tracked
    trap 'rm -f "$stray"' EXIT
    for signal in HUP INT TERM; do
        trap 'rm -f "$stray"; trap - EXIT '"$signal"'; kill -'"$signal"' $$' "$signal"
    done
    touch "$stray" || exit 1
    rm -f "$archive"
    cmake --build "$build" --target source-archive >source-archive.log 2>&1 ||
        { cat source-archive.log; fail "the target source-archive failed"; }
    rm -f "$stray"
    name=$(basename "$archive" .tar.gz)
    git -C "$top" -c core.quotePath=false ls-tree -r --name-only HEAD |
        sed "s|^|$name/|" | LC_ALL=C sort >tracked-files
    tar -tzf "$archive" | grep -v '/$' | LC_ALL=C sort >archived-files
    diff -u tracked-files archived-files ||
        fail "$archive does not hold exactly the files that git tracks"
    echo "$archive holds the $(wc -l <tracked-files) files that git tracks."
    ;;
build)
    archive=$1
    needs g++:g++ clang++:clang ninja:ninja-build dpkg-parsechangelog:dpkg-dev \
        dpkg-deb:dpkg file:file
    name=$(basename "$archive" .tar.gz)
    work=$PWD/source-build
    rm -rf "$work"
    unpacked="$work/unused ignored unknown option not supported Unrecognized option ü 'quoted'"
    mkdir -p "$unpacked" || exit 1
    tar -xzf "$archive" -C "$unpacked" || fail "cannot unpack $archive"
    cd "$unpacked/$name" || exit 1
    programs=$(sed -n 's/^set(programs \(.*\))$/\1/p' CMakeLists.txt)
    [ -n "$programs" ] || fail "CMakeLists.txt has no line set(programs ...)"
    run_command=$(doc_command README.md "build the programs and run all three") || exit 1
    test_command=$(doc_command README.md "build the programs and run the test suite") || exit 1
    # What the commands print goes to a log of its own, shown if they fail.
    log=$work/commands.log

    echo "--- an in-source build stops at once"
    if cmake . >"$log" 2>&1; then
        fail "an in-source build was configured"
    fi
    grep -q 'Build in a folder of its own' "$log" || { cat "$log"; fail "an in-source build was refused without the reason"; }
    rm -rf CMakeCache.txt CMakeFiles

    echo "--- one file at a time, without CMake"
    for compiler in "g++ -std" "clang++ -std"; do
        block=$(doc_block docs/building.md "## On other machines" "$compiler") || exit 1
        for program in $programs; do
            commands=$(printf '%s\n' "$block" | sed "s/arithdemo/$program/g")
            printf '%s\n' "$commands"
            sh -euc "$commands" >"$work/one-file.out" 2>"$log" || { cat "$log"; fail "the commands above failed"; }
            cmp "$work/one-file.out" "tests/expected/$program.txt" ||
                fail "the commands above did not write the expected output of $program"
        done
    done
    rm -rf build

    echo "--- the Quick start, then an install"
    echo "$run_command"
    sh -c "$run_command" >"$log" 2>&1 || { cat "$log"; fail "the Quick start's run command failed"; }
    cmake --install build/default --prefix "$PWD/installed" >"$log" 2>&1 ||
        { cat "$log"; fail "cmake --install failed after the run workflow"; }
    rm -rf build installed

    echo "--- the Quick start's test command with Ninja"
    echo "$test_command"
    CMAKE_GENERATOR=Ninja sh -c "$test_command" >"$log" 2>&1 || { cat "$log"; fail "the Quick start's test command failed"; }
    [ -f build/default/build.ninja ] || fail "CMAKE_GENERATOR=Ninja did not build with Ninja"
    grep "tests passed" "$log"

    echo "--- a release build here is still static"
    cmake --preset release >"$log" 2>&1 || { cat "$log"; fail "the release build did not configure"; }
    if grep -q 'DEMOS_STATIC_LINK: this toolchain' "$log"; then
        cat "$log"
        fail "the release build cannot link statically"
    fi
    cmake --build --preset release >"$log" 2>&1 || { cat "$log"; fail "the release build failed"; }
    for program in $programs; do
        static_program "build/release/$program" || fail "build/release/$program is not statically linked: $program_kind"
    done

    echo "--- no source archive without git, and it says so"
    if cmake --build --preset release-source >"$log" 2>&1; then
        fail "a source archive was made without git"
    fi
    grep -q 'No source archive' "$log" || { cat "$log"; fail "no reason was given"; }

    echo "--- a new CHANGELOG entry and a new LICENSE make a new Debian package"
    { cmake --preset deb && cmake --build --preset deb; } >"$log" 2>&1 || { cat "$log"; fail "the deb build failed"; }
    version=$(dpkg-parsechangelog -l CHANGELOG -S Version)
    next=${version%-*}-$((${version##*-} + 1))
    {
        printf 'operator-demos (%s) unstable; urgency=medium\n\n  * A test entry.\n\n' "$next"
        printf ' -- A Tester <tester@operator-demos.example.org>  %s\n\n' "$(date -R)"
        cat CHANGELOG
    } >CHANGELOG.new && mv CHANGELOG.new CHANGELOG || exit 1
    sed -i 's/^Copyright (c) .*/Copyright (c) 2027 The test holder/' LICENSE || exit 1
    { cmake --build --preset deb && cpack --preset deb; } >"$log" 2>&1 || { cat "$log"; fail "the deb build failed after the new entry"; }
    deb=$(echo build/deb/operator-demos_"$next"_*.deb)
    [ -f "$deb" ] || fail "after a new CHANGELOG entry, no package of version $next"
    doc=./usr/share/doc/operator-demos
    dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "$doc/changelog.Debian.gz" |
        zcat | head -n 1 | grep -qF "($next)" || fail "$deb holds an old changelog"
    dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "$doc/copyright" |
        grep -qx 'Copyright: 2027 The test holder' || fail "$deb holds an old copyright file"
    echo "$deb, with its changelog and copyright file"
    ;;
*)
    echo "usage: sh source-archive.sh files TOP BUILD ARCHIVE | build ARCHIVE"
    exit 2
    ;;
esac
