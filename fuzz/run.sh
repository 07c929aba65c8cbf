#!/usr/bin/env bash
# Runs each fuzz target over its saved corpus, then for SECONDS more of new inputs.
# New inputs that find something are kept as crash-* files in the corpus folder's parent.
#   fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
for pair in picture:png sound:wav replay:replay; do
    target=${pair%%:*}
    corpus=${pair##*:}
    scratch=$(mktemp -d)
    echo "fuzz_$target: saved corpus, then ${seconds}s"
    "$build/fuzz/fuzz_$target" -runs=0 "$here/corpus/$corpus" 2>&1 | tail -1
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$here/" \
        "$scratch" "$here/corpus/$corpus" 2>&1 | tail -1
    rm -rf "$scratch"
done
