#!/usr/bin/env bash
# End-to-end: a session recorded from the real game under Xvfb (the Linux build, or the Windows
# build under Wine), sent to the real scoreboard on loopback: taken with 201 and the score the
# Linux build's --verify gives it, its recording kept byte for byte, and refused with 409 when
# sent again. Skips (status 77) without Xvfb.
#   scoreboard.sh PROBE SCORES LINUX_GAME RECORDER...
set -uo pipefail
probe=$1 scores=$2 linux=$3
shift 3
. "$(dirname "$0")/session.sh"
command -v curl >/dev/null || { echo "no curl: skipped"; exit 77; }

record_session "$work/session.lanepop" "$@"
best=$("$linux" --verify "$work/session.lanepop" | sed -n 's/.*"best": \([0-9]*\)}$/\1/p')
[[ -n $best ]] || fail "--verify gave no score"

"$scores" --listen 127.0.0.1:0 --data "$work/board" --lanepop "$linux" >"$work/said" 2>"$work/board-err" &
server=$!
trap 'kill $server $game_pid $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do
    url=$(sed -n 's/.*answering on //p' "$work/said")
    [[ -n $url ]] && break
    sleep 0.05
done
[[ -n $url ]] || fail "the scoreboard did not start: $(cat "$work/board-err")"
send() { curl -s -w ' %{http_code}' --data-binary @"$work/session.lanepop" "${url}api/runs?name=E2E"; }
answer=$(send)
[[ $answer == *" 201" && $answer =~ \"score\":$best[,}] ]] || fail "sent, the board answered $answer (--verify: $best)"
id=$(sed -n 's/.*"id":\([0-9]*\).*/\1/p' <<<"$answer")
curl -s -o "$work/back.lanepop" "${url}runs/$id.lanepop"
cmp -s "$work/session.lanepop" "$work/back.lanepop" || fail "the board keeps other bytes than were sent"
again=$(send)
[[ $again == *' 409' ]] || fail "sent again, the board answered $again"
echo "passed: a recording of $(stat -c %s "$work/session.lanepop") bytes taken at $best, as --verify scores it"
