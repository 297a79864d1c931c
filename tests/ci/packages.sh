#!/bin/sh
# Checks the documented install lines against the lists that the scripts
# install and check from, so that a package added to one cannot leave the
# others behind:
#
#   sh tests/ci/packages.sh <source folder>
#
# - the release's install line in docs/releasing.md names every package
#   of the README's Quick start and every tool that packaging/release.sh
#   asks for;
# - the install line for one target's files, in the same document, names
#   the tools that every target asks for, and the text of that section
#   names those that only this machine's own targets (release, source,
#   deb) ask for; each cross target's own packages are checked by the
#   test "targets";
# - docs/web.md's line names the web target's packages of
#   cmake/targets.txt and no package that is neither there nor in the
#   Quick start;
# - the start-up benchmark's line in docs/testing.md names only packages
#   that CI installs (the Quick start's and tests/ci/tools.txt's), so that
#   CI prints every figure.
#
# Packages that every Debian has (Essential: yes), such as coreutils, tar
# and gzip, are in no install line, though release.sh names them.

cd "$1" || exit 1
. tests/lib/docs.sh
essential="coreutils gzip tar"

# packages_of TEXT: the packages that the apt-get install lines of TEXT
# name, one a line: its lines joined where they end in a backslash, the
# options, local files and comments left out.
packages_of() {
    printf '%s\n' "$1" | sed -e ':a' -e '/\\$/{N;s/\\\n//;ba' -e '}' |
        sed -n 's/.*apt-get install //p' | sed 's/#.*//' | tr '[:blank:]' '\n' |
        grep -v -e '^$' -e '^-' -e '^\.' -e '/' | sort -u
}
# packages_of_needs FILE VARIABLE: the packages of the WHAT:PACKAGE list
# that FILE assigns to VARIABLE (over one or more lines, in double quotes).
packages_of_needs() {
    awk -v name="$2" '
        index($0, name "=\"") == 1 { inside = 1; $0 = substr($0, length(name) + 3) }
        inside { text = text " " $0; if ($0 ~ /"$/) exit }
        END { gsub(/"/, "", text); print text }
    ' "$1" | tr ' ' '\n' | sed -n 's/.*://p' | sort -u
}
errors=0
# within WHAT WHERE NAMED PACKAGES: each of PACKAGES is in NAMED, WHERE's
# list, or is said to be missing from it, for WHAT.
within() {
    for package in $4; do
        case " $essential " in *" $package "*) continue ;; esac
        if ! printf '%s\n' "$3" | grep -qx -- "$package"; then
            echo "$2 does not name $package, $1"
            errors=$((errors + 1))
        fi
    done
}

quick_start=$(packages_of "$(doc_block README.md "## Quick start" "sudo apt-get install")") || exit 1
release_all=$(packages_of "$(doc_block docs/releasing.md "## Releasing" "sudo apt-get install")") || exit 1
release_one=$(packages_of "$(doc_block docs/releasing.md "### One target's files" "sudo apt-get install")") || exit 1
web_line=$(packages_of "$(doc_block docs/web.md "## Building the page" "sudo apt-get install")") || exit 1
# shellcheck disable=SC2016 # the backquotes of Markdown, not the shell's
bench_line=$(packages_of "$(sed -n 's/.*`\(sudo apt-get install [^`]*\)`.*/\1/p' docs/testing.md)")
release_needs=$(packages_of_needs packaging/release.sh needs)
release_native=$(packages_of_needs packaging/release.sh native_needs)
web_target=$(awk '$1 == "web" { for (i = 2; i <= NF; i++) print $i }' cmake/targets.txt | sed 's/.*://' | sort -u)
ci_tools=$(sed '/^#/d' tests/ci/tools.txt | tr ' ' '\n' | sed -n 's/.*://p' | sort -u)
for list in quick_start release_all release_one web_line bench_line release_needs release_native web_target ci_tools; do
    eval "[ -n \"\$$list\" ]" || { echo "packages.sh: found no packages for $list"; exit 1; }
done

within "which the Quick start installs" "the release's install line (docs/releasing.md)" "$release_all" "$quick_start"
within "which packaging/release.sh needs" "the release's install line (docs/releasing.md)" "$release_all" "$release_needs $release_native"
within "which packaging/release.sh needs for every target" "the install line for one target's files (docs/releasing.md)" "$release_one" "$release_needs"
# The machine's own targets' tools (native_needs) are named in the text
# of that section, as `g++`.
one_target_text=$(awk '/^#/ { inside = ($0 == "### One target'"'"'s files") } inside' docs/releasing.md)
for package in $release_native; do
    printf '%s\n' "$release_needs" | grep -qx -- "$package" && continue
    case $one_target_text in
    *"\`$package\`"*) ;;
    *)
        echo "docs/releasing.md's One target's files does not name \`$package\`, which packaging/release.sh needs for release, source and deb"
        errors=$((errors + 1))
        ;;
    esac
done
within "which the web target needs (cmake/targets.txt)" "docs/web.md's install line" "$web_line" "$web_target"
within "which it installs" "the web target's line in cmake/targets.txt (or the Quick start)" "$web_target
$quick_start" "$web_line"
within "which the start-up benchmark uses" "what CI installs (the Quick start, tests/ci/tools.txt)" "$quick_start
$ci_tools" "$bench_line"

if [ "$errors" -gt 0 ]; then
    echo "packages.sh: $errors package(s) missing from an install line; add them there"
    exit 1
fi
echo "The install lines of the README and docs/ agree with release.sh, cmake/targets.txt and tests/ci/tools.txt."
