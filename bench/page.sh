#!/bin/sh
# What the lesson page costs, beside the native programs' start-up.
#
#   sh bench/page.sh
#
# Builds the release and web presets, then prints each program's .wasm
# file in bytes, raw and gzip-compressed, the whole page's compressed
# bytes, and the time from the start of navigation to all three outputs
# shown, in headless Chromium, beside the wall time of one start of each
# native program, measured in the same run. Then the editor's compiler:
# its bytes, raw and compressed, the time from Edit to it loaded, and from
# Run to the output shown, the first time and later, beside native
# clang++ -O0 compiling and running the same source. It prints figures
# and judges none of them; a time whose tool is missing (Chromium,
# clang++) shows as "-". It needs what the web preset needs (see
# docs/web.md).

set -eu
cd "$(dirname "$0")/.."

for preset in release web; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
done

exec node bench/page.mjs build/web/site build/web/tests/browser build/release
