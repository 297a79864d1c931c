#!/bin/sh
# What the lesson page costs, beside the native programs and native
# clang++.
#
#   sh bench/page.sh [--short]
#
# Builds the release and web presets, then prints each program's .wasm
# file in bytes, raw and gzip-compressed, the whole page's compressed
# bytes, and the editor's compiler's: what its first Edit fetches from a
# host that compresses nothing and from one that compresses, and the
# speed of the page's brotli decoder (bench/compiler-bytes.mjs); the
# wall time of one start of each
# native program, and of native clang++ compiling (with the editor's
# flags, and plainly with -O0) and running maskdemo.cpp and compiling
# sources of 100, 1,000 and 5,000 lines; then, in each of Chromium,
# Firefox and WebKit, the time from the start of navigation to all three
# outputs shown, the editor's times for a first and a later visit (Edit
# to the compiler loaded, the first Run), a warm Run and its ratios to
# native, the compile times and their ratios, the tab's memory after 20
# Runs, and the longest task of the page's thread while 64 KiB of short
# lines arrive; and last the goals for a warm Run and the compiles of
# 1,000 and 5,000 lines, with each engine's figure. It prints figures
# and judges none of them; a figure that an engine or a tool cannot give
# shows as "-", and a note under the table says why. With --short (as CI
# runs it, in about 30 s on two cores) it measures in Chromium alone and
# leaves out the sources of 1,000 and 5,000 lines, the memory and the 20
# Runs, and takes fewer of each time. It needs what the web preset needs (see
# docs/web.md).

set -eu
cd "$(dirname "$0")/.."

short=
case ${1-} in
--short) short=--short ;;
'') ;;
*)
    echo "usage: sh bench/page.sh [--short]" >&2
    exit 2
    ;;
esac

for preset in release web; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
done

exec node bench/page-figures.mjs $short build/web/site build/web/tests/browser build/release
