# shellcheck shell=sh
# How a test script says that something failed, sourced by the scripts of
# tests/ and by CI: one line "FAILED: ..." on standard error.

# failure MESSAGE...: says what failed, and goes on. A script whose every
# failure belongs to one thing names it in failing ("release refusal
# 'second-run'", say), which starts the message.
failure() {
    echo "FAILED: ${failing:+$failing: }$*" >&2
}

# fail MESSAGE...: says what failed, and ends the script with status 1.
fail() {
    failure "$@"
    exit 1
}
