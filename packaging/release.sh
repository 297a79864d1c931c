#!/bin/sh
# Makes every release file, into build/dist/:
#
#   operator-demos-VERSION-linux-ARCH.tar.gz   for the machine and each Linux target
#   operator-demos-VERSION-windows-x86_64.zip
#   operator-demos-VERSION-lesson.html         the lesson page in one file
#   operator-demos-VERSION-site.zip            the lesson page's site, with its editor
#   operator-demos-VERSION.tar.gz              the source archive
#   operator-demos_VERSION-REVISION_amd64.deb  the Debian package
#   SHA256SUMS                                 for sha256sum -c
#   operator-demos-VERSION.buildinfo           the commit, the tools and their versions
#
#   sh packaging/release.sh [--no-tests] [TARGET...]
#
# Each TARGET makes its own files: "release" the machine's own archive,
# each preset of cmake/targets.txt its archive ("web" the one-file lesson
# and the site zip), "source" the source archive and "deb" the Debian
# package. Without any, it makes them all, into build/dist/; with some,
# it makes theirs alone, in the same way and with the same checks, and
# needs only their tools, into build/dist-TARGET/ (the targets joined by
# "+" for more than one), which leaves a full release in build/dist/ be.
#
# A release is made from a commit: the command refuses, before it builds
# anything, a tree with changes that are not committed, a folder that is
# not the top of a git clone, a CHANGELOG whose version is not the
# project's, a malformed SOURCE_DATE_EPOCH, a second run in the same
# clone, and a machine that lacks any tool that the run needs (all of
# them named at once, with their Debian packages).
#
# Every file comes from a build of its own in build/dist-build/. A binary
# archive's build is its target's preset with the programs linked
# statically; it is tested (under its emulator for another machine),
# packed by cpack, and the archive is then unpacked and every program in
# it run. The targets are those of cmake/targets.txt. A skipped test fails
# the release: a release runs every test. The source archive and the
# Debian package come from builds of the release and deb presets. The
# last release in build/dist/ stays until the new one is complete.
# --no-tests leaves out the test suites, not the archives' own checks; it
# is for a second build that is only compared with the first.
#
# The files are the same bytes whoever makes them from one commit,
# wherever and whenever: see "Reproducible files" below.

set -eu
# The command runs itself again below, from the top of the clone, so it
# needs its own path whatever folder it was started in.
script=$(cd "$(dirname "$0")" && pwd -P)/$(basename "$0")
cd "$(dirname "$script")/.."

tests=yes
chosen=""
for argument; do
    case $argument in
    --no-tests) tests=no ;;
    -* | "") echo "usage: sh packaging/release.sh [--no-tests] [TARGET...]" >&2; exit 2 ;;
    *) chosen="$chosen $argument" ;;
    esac
done

# Reproducible files, first: only what the command means to take from the
# builder's environment reaches the builds. Compilers, their flags, the
# options that tar, gzip and zip read from the environment, Debian's
# build-flag settings, git's and dpkg's configuration in the home folder
# all change the files, so the command starts again with none of them:
# with PATH, the time the files get (SOURCE_DATE_EPOCH), how many jobs to
# run, and where temporary files go. HOME is an empty folder of the
# build's own, set below. What npm needs to reach the registry for the
# editor's compiler and the browser tests' modules passes too: the
# proxies, a certificate authority of the network's own, and the user's
# npm settings (~/.npmrc, or the file that NPM_CONFIG_USERCONFIG names).
# npm installs exactly what the lock files name, checked by their hashes,
# so none of them changes a byte. The folder of brotli's copies of the
# compiler's files kept from build to build (DEMOS_BROTLI_CACHE, see
# web/compiler/compress.mjs) passes: each copy is decoded and checked
# against its file before it is used. A clock of the builder's own
# (faketime's LD_PRELOAD and FAKETIME) passes as well: the time must
# change no byte either, and CI checks that it does not by making the
# release again under one.
if [ "${DEMOS_RELEASE_ENVIRONMENT:-}" != cleared ]; then
    npmrc=${NPM_CONFIG_USERCONFIG:-${HOME:+$HOME/.npmrc}}
    [ -n "$npmrc" ] && [ -f "$npmrc" ] || npmrc=
    exec env -i DEMOS_RELEASE_ENVIRONMENT=cleared PATH="$PATH" \
        ${SOURCE_DATE_EPOCH+"SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"} \
        ${CMAKE_BUILD_PARALLEL_LEVEL+"CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL"} \
        ${CTEST_PARALLEL_LEVEL+"CTEST_PARALLEL_LEVEL=$CTEST_PARALLEL_LEVEL"} \
        ${TMPDIR+"TMPDIR=$TMPDIR"} \
        ${http_proxy+"http_proxy=$http_proxy"} ${https_proxy+"https_proxy=$https_proxy"} \
        ${no_proxy+"no_proxy=$no_proxy"} ${HTTP_PROXY+"HTTP_PROXY=$HTTP_PROXY"} \
        ${HTTPS_PROXY+"HTTPS_PROXY=$HTTPS_PROXY"} ${NO_PROXY+"NO_PROXY=$NO_PROXY"} \
        ${NODE_EXTRA_CA_CERTS+"NODE_EXTRA_CA_CERTS=$NODE_EXTRA_CA_CERTS"} \
        ${npmrc:+"NPM_CONFIG_USERCONFIG=$npmrc"} \
        ${DEMOS_BROTLI_CACHE+"DEMOS_BROTLI_CACHE=$DEMOS_BROTLI_CACHE"} \
        ${LD_PRELOAD+"LD_PRELOAD=$LD_PRELOAD"} ${FAKETIME+"FAKETIME=$FAKETIME"} \
        sh "$script" "$@"
fi
unset DEMOS_RELEASE_ENVIRONMENT
# The folders' modes follow the umask, zip stores local times, and CPack
# cannot pack a folder whose name goes beyond ASCII in the C locale.
umask 022
export TZ=UTC LC_ALL=C.UTF-8

problems=""
problem() {
    problems="$problems$*
"
}
refuse() {
    echo "release.sh: no release:" >&2
    printf '%s' "$problems" | sed 's/^/  /' >&2
    exit 1
}
has() {
    case $1 in
    /*) for file in $1; do [ -e "$file" ] && return 0; done; return 1 ;;
    *) command -v "$1" >/dev/null 2>&1 ;;
    esac
}

# From the top of a git clone alone: the release is made from its commit.
top=$(pwd -P)
if ! has git; then
    problem "git is needed and missing (Debian package git): a release is made from a commit."
    refuse
fi
if [ ! -e .git ]; then
    problem "$top is not the top of a git clone." \
        "A release is made from a commit of a clone of the project, with git. An" \
        "unpacked source archive builds and tests (cmake --workflow --preset test)," \
        "but cannot make a release."
    refuse
fi
if ! toplevel=$(git rev-parse --show-toplevel 2>&1); then
    problem "git cannot read the clone in $top:" "$toplevel"
    refuse
fi
if [ "$toplevel" != "$top" ]; then
    problem "$top is not the top of a git clone, but a folder in $toplevel."
    refuse
fi

# One run at a time in a clone: a second one would remove the folders
# that the first is building in. The lock is taken first, and held until
# the command ends, so that a second run is told so among its other
# reasons, whatever else it lacks.
mkdir -p build
exec 9>build/release.lock
if ! flock -n 9; then
    problem "another release is being made in this clone; wait for it to end."
fi

# Every file of the commit as committed: a change not committed would go
# into the binary archives but not into the source archive. Files that git
# is told not to look at (assume-unchanged, skip-worktree) could hide one.
if ! changed=$(git status --porcelain --untracked-files=no 2>&1); then
    problem "git status failed:" "$changed"
    refuse
fi
if [ -n "$changed" ]; then
    problem "These files have changes that are not committed; commit or undo them:"
    problem "$(echo "$changed" | sed 's/^.../    /')"
fi
hidden=$(git ls-files -v | sed -n 's/^\([a-zS]\) /\1 /p' | cut -c 3-)
if [ -n "$hidden" ]; then
    problem "git is told not to look for changes in these files (git update-index" \
        "--no-assume-unchanged --no-skip-worktree FILE undoes it):"
    problem "$(echo "$hidden" | sed 's/^/    /')"
fi

# The targets, in the order that they are made: the machine's own
# archive, those of cmake/targets.txt, the source archive and the Debian
# package. The tools of the builds and tests of those chosen, from
# cmake/targets.txt and the lists here, each as WHAT:PACKAGE (see
# cmake/targets.txt). What is missing is named all at once, with one
# apt-get line for it.
needs="cmake:cmake make:make dpkg-parsechangelog:dpkg-dev file:file gzip:gzip tar:tar
zip:zip unzip:unzip sha256sum:coreutils strace:strace groff:groff-base"
native_needs="g++:g++ dpkg-buildflags:dpkg-dev dpkg-shlibdeps:dpkg-dev shellcheck:shellcheck"
known="release"
while read -r preset _; do
    case $preset in '' | '#'*) continue ;; esac
    known="$known $preset"
done <cmake/targets.txt
known="$known source deb"
for target in $chosen; do
    case " $known " in
    *" $target "*) ;;
    *) problem "There is no target '$target'. The targets are: $known." ;;
    esac
done
targets=""
for target in $known; do
    case " ${chosen:-$known} " in *" $target "*) ;; *) continue ;; esac
    targets="$targets $target"
    case $target in
    release | source | deb) needs="$needs $native_needs" ;;
    *) needs="$needs $(sed -n "s/^${target}[[:space:]][[:space:]]*//p" cmake/targets.txt)" ;;
    esac
done
missing=""
packages=""
for need in $needs; do
    what=${need%:*}
    package=${need##*:}
    if ! has "$what"; then
        line="    $what (Debian package $package)"
        case $missing in *"$line"*) ;; *) missing="$missing$line
" ;; esac
        case " $packages " in *" $package "*) ;; *) packages="$packages $package" ;; esac
    fi
done
# The tests run the programs in a German locale and on a full device.
if [ -n "$(LC_ALL=de_DE.UTF-8 locale 2>&1 >/dev/null)" ]; then
    missing="$missing    the locale de_DE.UTF-8: enable it in /etc/locale.gen, then run locale-gen (Debian package locales)
"
    if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q 'ok installed'; then
        packages="$packages locales"
    fi
fi
if [ ! -w /dev/full ]; then
    missing="$missing    a writable /dev/full, which the tests write to
"
fi
if [ -n "$missing" ]; then
    problem "These are needed and missing:"
    problem "${missing%?}"
    [ -z "$packages" ] || problem "Install them with: sudo apt-get install$packages"
fi

# What the command takes from the environment must be usable.
if [ -n "${TMPDIR+set}" ] && { [ ! -d "$TMPDIR" ] || [ ! -w "$TMPDIR" ]; }; then
    problem "TMPDIR ($TMPDIR) is not a folder that this user can write in."
fi
for jobs in CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL; do
    eval "value=\${$jobs-1}"
    # shellcheck disable=SC2154 # value is set by the eval above
    case $value in
    '' | *[!0-9]* | 0) problem "$jobs must be a whole number of jobs, not '$value'." ;;
    esac
done

# One version: the project's, in CMakeLists.txt, and the newest CHANGELOG
# entry's, less its Debian revision, name the same release.
project_version=$(sed -n '/^project(/,/)/s/^ *VERSION \([0-9][0-9.]*\)$/\1/p' CMakeLists.txt)
changelog_read=no
if has dpkg-parsechangelog; then
    if complaint=$(dpkg-parsechangelog -l CHANGELOG -S Version 2>&1 >/dev/null) && [ -z "$complaint" ]; then
        changelog_read=yes
        changelog_version=$(dpkg-parsechangelog -l CHANGELOG -S Version)
        version=${changelog_version%-*}
        if [ "$version" != "$project_version" ]; then
            problem "CMakeLists.txt names version '$project_version' and the newest CHANGELOG entry" \
                "'$changelog_version': give both the same version before a release."
        fi
    else
        problem "CHANGELOG cannot be read:"
        problem "$(echo "$complaint" | sed 's/^/    /')"
    fi
fi

# Every file in a package gets the time that SOURCE_DATE_EPOCH gives or,
# where the builder sets none, the date of the newest CHANGELOG entry, as
# Debian's own tools do. It is a whole number of seconds since 1970, from
# 1980 on (a zip cannot hold an earlier time), and not a time to come.
epoch_from=SOURCE_DATE_EPOCH
if [ -z "${SOURCE_DATE_EPOCH+set}" ] && [ "$changelog_read" = yes ]; then
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l CHANGELOG -S Timestamp)
    epoch_from=CHANGELOG
fi
if [ -n "${SOURCE_DATE_EPOCH+set}" ]; then
    case $SOURCE_DATE_EPOCH in
    '' | *[!0-9]*)
        problem "SOURCE_DATE_EPOCH must be a whole number of seconds since 1970, not '$SOURCE_DATE_EPOCH'."
        ;;
    *)
        # Leading zeros would be read as octal by some tools.
        SOURCE_DATE_EPOCH=$(echo "$SOURCE_DATE_EPOCH" | sed 's/^0*\(.\)/\1/')
        # The length first: the shell cannot compare numbers beyond 64 bits.
        if [ "${#SOURCE_DATE_EPOCH}" -gt 12 ] || [ "$SOURCE_DATE_EPOCH" -gt "$(date +%s)" ]; then
            if [ "$epoch_from" = CHANGELOG ]; then
                problem "The newest CHANGELOG entry is dated later than now."
            else
                problem "SOURCE_DATE_EPOCH ($SOURCE_DATE_EPOCH) lies in the future."
            fi
        elif [ "$SOURCE_DATE_EPOCH" -lt 315532800 ]; then
            problem "SOURCE_DATE_EPOCH ($SOURCE_DATE_EPOCH) lies before 1980, which a zip cannot hold."
        fi
        ;;
    esac
fi

[ -z "$problems" ] || refuse
export SOURCE_DATE_EPOCH

work=build/dist-build
# The files go to build/dist/, or for some targets alone to a folder of
# theirs, only once all of them are made.
if [ -n "$chosen" ] && [ "$targets" != " $known" ]; then
    # shellcheck disable=SC2086 # the targets, one a word, joined by +
    out=build/dist-$(echo $targets | tr ' ' +)
else
    out=build/dist
fi
dist=$work/dist
rm -rf "$work"
mkdir -p "$dist" "$work/home"
export HOME="$top/$work/home"

# run_tests BUILD [CTEST OPTIONS...]: runs the build's tests and fails on a
# failed test, on a skipped one, with the reason that it gave, and on one
# without a time limit (tests/run-tests.sh, as CI runs them). The tests of
# the packages as a user gets them (labels "package" and "root") are no
# part of a release's own run: they install, and test a build's files
# rather than the release's. Nor are the tests of the release command
# itself (label release), which run it in clones of their own: they test
# this command, not the files it makes, and a fault that let one of them
# build would start a release within the release.
run_tests() {
    tests_build=$1
    shift
    sh "$top/tests/run-tests.sh" --as release.sh "$tests_build" -LE '^(package|root|release)$' "$@" || exit
}

# Every binary archive, the machine's own, then each target's, and the
# one-file lesson and the site zip from the web target; then the source
# archive and the Debian package.
for preset in $targets; do
    build=$work/$preset
    echo "=== $preset"
    case $preset in
    web)
        # The lesson page in one file, which runs opened from disk, and
        # the site with the editor's compiler (npm ci, from the network).
        # The one-file lesson is the same with the compiler or without it.
        cmake --preset web -B "$build"
        cmake --build "$build"
        if [ "$tests" = yes ]; then
            run_tests "$build"
        fi
        cmake --build "$build" --target site-zip
        cp "$build/operator-demos-lesson.html" "$dist/operator-demos-$version-lesson.html"
        cp "$build/operator-demos-$version-site.zip" "$dist/"
        continue
        ;;
    source)
        cmake --preset release -B "$build" -DBUILD_TESTING=OFF
        cmake --build "$build" --target source-archive
        cp "$build/operator-demos-$version.tar.gz" "$dist/"
        continue
        ;;
    deb)
        # The tests that are the same whatever the build (documents,
        # scripts, check.sh's own tests, the release command's refusals,
        # the page's logic) run once: in the machine's own build, where
        # that is made too.
        independent=ON
        case "$targets " in *" release "*) independent=OFF ;; esac
        cmake --preset deb -B "$build" -DDEMOS_BUILD_INDEPENDENT_TESTS=$independent
        cmake --build "$build"
        if [ "$tests" = yes ]; then
            run_tests "$build"
        fi
        (cd "$build" && cpack -G DEB)
        cp "$build/"operator-demos_*.deb "$dist/"
        continue
        ;;
    esac
    cmake --preset "$preset" -B "$build" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        -DDEMOS_STATIC_LINK=ON
    cmake --build "$build"
    # The archive tests pack the archive with cpack first (the test
    # archive-pack), and then run the programs from it: with --no-tests
    # they alone run.
    if [ "$tests" = yes ]; then
        run_tests "$build"
    else
        run_tests "$build" -L '^archive$'
    fi
    # cpack makes one archive, named after the target's machine.
    set -- "$build"/operator-demos-"$version"-*.tar.gz "$build"/operator-demos-"$version"-*.zip
    for archive; do
        [ ! -e "$archive" ] || cp "$archive" "$dist/"
    done
    # shellcheck disable=SC2010 # cpack's own names, without spaces
    [ "$(ls "$build" | grep -c "^operator-demos-$version-.*\.\(tar\.gz\|zip\)\$")" -eq 1 ] ||
        { echo "release.sh: cpack did not make one archive in $build" >&2; exit 1; }
done

# The files in one order, whatever the builder's locale.
# shellcheck disable=SC2046 # the release's own names, without spaces
(cd "$dist" && sha256sum $(LC_ALL=C ls) >SHA256SUMS)

dpkg-query -W -f='${db:Status-Abbrev}${binary:Package} (= ${Version})\n' >"$work/installed"
# What made them, as Debian's .buildinfo records it: the commit, the time
# the files got, and the installed version of every tool and library of
# the builds, so that a rebuild that differs can be told why.
{
    echo "Format: 1.0"
    echo "Source: operator-demos"
    echo "Version: $changelog_version"
    echo "Commit: $(git rev-parse HEAD)"
    echo "Source-Date-Epoch: $SOURCE_DATE_EPOCH"
    echo "Build-Architecture: $(dpkg --print-architecture)"
    echo "Checksums-Sha256:"
    # shellcheck disable=SC2045 # the release's own names, without spaces
    (cd "$dist" && for file in $(LC_ALL=C ls); do
        echo " $(sha256sum "$file" | cut -d ' ' -f 1) $(wc -c <"$file") $file"
    done)
    echo "Build-Environment:"
    sed -n 's/^ii *//p' "$work/installed" |
        grep -E '^(binutils|cmake|coreutils|cpp|dpkg|file|g\+\+|gcc|git|groff-base|gzip|lib(c6|c\+\+|clang-rt|gcc|stdc\+\+|wine)[^ ]*|clang|lld|linux-libc-dev|make|mingw-w64|nodejs|qemu-user-static|strace|tar|unzip|wasi-libc|wine|zip)([-.0-9][^ ]*)?(:[a-z0-9]+)? ' |
        grep -vE '^lib[^ ]*-(doc|dbg) ' |
        LC_ALL=C sort | sed 's/^/ /'
} >"$dist/operator-demos-$version.buildinfo"

rm -rf "$out"
mv "$dist" "$out"
echo "=== $out"
cat "$out/SHA256SUMS"
