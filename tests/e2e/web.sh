#!/usr/bin/env bash
# End-to-end: recordings between the Linux build and the page, both ways. A session recorded by
# the Linux build under Xvfb, with keys through the X server, plays in the page (chosen with its
# "Watch a recording") to the same last frame and score lines, today's game (--daily) too; one
# played in the page and saved with "Save this session" plays in the Linux build to the same.
# Skips (status 77) without Xvfb.
#   web.sh PROBE LINUX_GAME TESTS_DIR PAGE.html   (TESTS_DIR: e2e.mjs with its node_modules)
set -uo pipefail
probe=$1 linux=$2 tests=$3 page=$4
. "$(dirname "$0")/session.sh"

record_session "$work/linux.lanepop" "$linux"
node "$tests/e2e.mjs" "$page" watch "$work/linux.lanepop" "$last_frame" "$last_scores" ||
    fail "made on Linux, watched in the page"
record_session "$work/daily.lanepop" "$linux" --daily
node "$tests/e2e.mjs" "$page" watch "$work/daily.lanepop" "$last_frame" "$last_scores" ||
    fail "today's game made on Linux, watched in the page"

mkdir "$work/saved"
out=$(node "$tests/e2e.mjs" "$page" play-and-save "$work/saved") || fail "played in the page: $out"
read -r saved frame lines <<<"$out"
watch_session "$saved" "$frame" "$lines" "$linux"
echo "passed: made on Linux (today's game too) and watched in the page, made in the page and watched on Linux"
