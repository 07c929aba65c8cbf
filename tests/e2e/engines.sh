#!/usr/bin/env bash
# End-to-end: the page's play checks in one browser engine (tests/web/engines.mjs), with a session
# recorded by the Linux build under Xvfb to watch in the page, and the session saved in the page
# during a pause watched by the Linux build to that paused frame. WebKit's browser shows on the
# same X server. Skips (status 77) without Xvfb or without the engine.
#   engines.sh PROBE LINUX_GAME TESTS_DIR PAGE.html ENGINE   (TESTS_DIR: engines.mjs and its modules)
set -uo pipefail
probe=$1 linux=$2 tests=$3 page=$4 engine=$5
. "$(dirname "$0")/session.sh"

record_session "$work/linux.lanepop" "$linux"
out=$(node "$tests/engines.mjs" "$page" "$engine" "$work/linux.lanepop" "$last_frame" "$last_scores" \
    "$work/saved.lanepop")
status=$?
[[ $status -eq 77 ]] && { echo "$out"; exit 77; }
[[ $status -eq 0 ]] || fail "$out"
read -r saved paused <<<"$out"
watch_session "$saved" "$paused" - "$linux"
echo "passed: the page plays in $engine; its session saved in a pause plays on Linux to that frame"
