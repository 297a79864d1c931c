#!/bin/sh
# Compares two releases' folders: they must hold the same files, each the
# same bytes. For each file that differs, diffoscope (Debian package
# diffoscope-minimal) shows how, where it is installed; the comparison
# fails all the same.
#
#   sh tests/release/compare.sh FIRST SECOND
#
# again.sh runs it on the release and the one made again from another
# clone; it runs as any user.

set -u
first=${1:?usage: sh tests/release/compare.sh FIRST SECOND}
second=${2:?usage: sh tests/release/compare.sh FIRST SECOND}

# The release's own names, without spaces or line ends.
files=$(cd "$first" && LC_ALL=C ls) || exit 1
others=$(cd "$second" && LC_ALL=C ls) || exit 1
if [ "$files" != "$others" ]; then
    {
        echo "FAILED: $first and $second hold other files:"
        echo "$files" | sed "s|^|  $first: |"
        echo "$others" | sed "s|^|  $second: |"
    } >&2
    exit 1
fi
differ=no
for file in $files; do
    if ! cmp -s "$first/$file" "$second/$file"; then
        differ=yes
        echo "--- $file differs"
        if command -v diffoscope >/dev/null 2>&1; then
            diffoscope "$first/$file" "$second/$file"
        else
            echo "(diffoscope, Debian package diffoscope-minimal, would show how)"
        fi
    fi
done
[ "$differ" = no ] || { echo "FAILED: the release files are not reproducible" >&2; exit 1; }
echo "$first and $second hold the same $(echo "$files" | wc -l) files, byte for byte."
