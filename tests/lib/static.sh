# shellcheck shell=sh
# The one check that a program is statically linked, sourced by check.sh
# (the archive tests) and by the package tests. It goes by what file
# (Debian's package file) says of the program: an ELF program linked
# statically says so, one that needs a dynamic loader names it instead.
# A Windows program says neither; the archive test shows that it needs
# no DLL by running it from a folder that has none.

# static_program FILE: succeeds when FILE is an ELF program linked
# statically, or a Windows one, and fails otherwise. Either way it sets
# program_kind to what file says of FILE, for the caller's message.
static_program() {
    if ! command -v file >/dev/null 2>&1; then
        program_kind="unknown: file is not installed (Debian package file)"
        return 1
    fi
    program_kind=$(file -b "$1")
    case $program_kind in
    ELF*"statically linked"* | "PE32"*) return 0 ;;
    esac
    return 1
}
