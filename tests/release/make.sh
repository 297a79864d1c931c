#!/bin/sh
# Makes every release file with the documented command (docs/releasing.md,
# "make every release file"), as CI does first in its last step, with a
# temporary folder that lets no program run: nothing that the release
# runs may come from the temporary folder.
#
#   sh tests/release/make.sh
#
# It works on the clone that holds it, whatever folder it is started in.
# Mounting the temporary folder (a tmpfs mounted noexec) needs root, or a
# container allowed to mount; elsewhere it says so and the release gets
# an ordinary temporary folder. What it mounts is unmounted when it ends,
# however it ends.

set -eu
cd "$(dirname "$0")/../.."
. tests/lib/docs.sh
release=$(doc_command docs/releasing.md "make every release file")

tmp=$(mktemp -d)
mounted=no
trap 'if [ "$mounted" = yes ]; then umount "$tmp" || true; fi; rmdir "$tmp"' EXIT
trap 'exit 1' HUP INT TERM
if mount -t tmpfs -o noexec,nosuid,nodev tmpfs "$tmp" 2>/dev/null; then
    mounted=yes
else
    echo "note: cannot mount a noexec temporary folder here; the release gets an ordinary one"
fi
echo "$release"
TMPDIR=$tmp sh -c "$release"
