#!/usr/bin/env bash
# Runs each fuzz target over its saved corpus, then for SECONDS more of new inputs, in a folder of
# its own. New inputs that find something are kept as crash-* files in BUILD_DIR/found/; they
# belong in the corpus, under fuzz/corpus/.
#   fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lanepop-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/found"
for pair in picture:png sound:wav replay:replay; do
    target=${pair%%:*}
    corpus=${pair##*:}
    mkdir "$scratch/$target"
    echo "fuzz_$target: saved corpus, then ${seconds}s"
    "$build/fuzz/fuzz_$target" -runs=0 "$here/corpus/$corpus" 2>&1 | tail -1
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$build/found/" \
        "$scratch/$target" "$here/corpus/$corpus" 2>&1 | tail -1
done
