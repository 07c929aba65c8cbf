#!/usr/bin/env bash
# Benchmarks: the scoreboard under load, on this machine's loopback, with recordings the game
# makes here (build/bench/make_sessions):
#   1. verified submissions of 3-minute games a second, per core;
#   2. board reads a second, and their 99th percentile, while submissions are being verified
#      (wrk, on the cores the server shares with its verifications);
#   3. 1,000 submissions from 50 clients, the server killed with SIGKILL half-way and started
#      again: every run answered 201 on the board, and none twice.
# The server and its verifications are held to CORES cores (2 by default; taskset), the clients
# and wrk to the others, where the machine has them.
#   bench/measure-server.sh BUILD [CORES]
set -euo pipefail
build=${1:-build}
cores=${2:-2}
scores=$build/server/lanepop-scores
for tool in wrk curl sqlite3 taskset bc; do
    command -v $tool >/dev/null || { echo "measure-server.sh: no $tool (make bench installs it)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/lanepop-server-bench.XXXXXX")
server=
cleanup() {
    [[ -n $server ]] && kill -9 "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
all=$(nproc)
server_cpus=0-$((cores - 1))
client_cpus=$cores-$((all - 1))
(( all > cores )) || client_cpus=$server_cpus

# Starts the server on `$1` (an address and port), its board in $2; sets $server and $url.
start() {
    taskset -c "$server_cpus" "$scores" --listen "$1" --data "$2" --lanepop "$build/lanepop" --verifiers "$cores" \
        --queue 4000 --submissions-per-minute 1000000 --connections-per-address 10000 \
        --connections 10000 >"$work/said" 2>>"$work/errors" &
    server=$!
    for _ in $(seq 1 200); do
        url=$(sed -n 's/.*answering on //p' "$work/said")
        [[ -n $url ]] && return 0
        sleep 0.05
    done
    echo "measure-server.sh: the server did not start" >&2
    exit 1
}
submit() {  # URL FILE: prints the status and the answer
    curl -s -o - -w ' %{http_code}\n' --data-binary @"$2" -H 'Content-Type: application/x-lanepop-recording' \
        "$1api/runs?name=Bench"
}
export -f submit

mkdir -p "$work/long" "$work/short"
echo "making 40 sessions of 3 minutes and 1,000 of 3 seconds..."
"$build/bench/make_sessions" "$work/long" 40 3
"$build/bench/make_sessions" "$work/short" 1000 0.05

# 1. Verified submissions, as many at once as the verifiers take.
start 127.0.0.1:0 "$work/board1"
begin=$(date +%s.%N)
ls "$work"/long/*.lanepop | taskset -c "$client_cpus" xargs -P "$((2 * cores))" -I{} bash -c 'submit "$0" {}' "$url" >"$work/one.txt"
end=$(date +%s.%N)
took=$(echo "$end - $begin" | bc -l)
created=$(grep -c ' 201$' "$work/one.txt" || true)
printf '1. %d of 40 three-minute games verified and added in %.2f s: %.2f a second, %.2f a second per core (%d cores for the server)\n' \
    "$created" "$took" "$(echo "$created / $took" | bc -l)" "$(echo "$created / $took / $cores" | bc -l)" "$cores"

# 2. Board reads of a full board (100 runs: 60 short sessions more), while the same games are
#    sent again (each verified again, then refused 409).
short=("$work"/short/*.lanepop)
printf '%s\n' "${short[@]:0:60}" | taskset -c "$client_cpus" xargs -P "$((2 * cores))" -I{} bash -c 'submit "$0" {}' "$url" >/dev/null
(while :; do
    ls "$work"/long/*.lanepop | taskset -c "$client_cpus" xargs -P "$((2 * cores))" -I{} bash -c 'submit "$0" {}' "$url" >/dev/null
done) &
sender=$!
sleep 1
taskset -c "$client_cpus" wrk -t2 -c32 -d10s --latency "${url}api/boards/all" >"$work/wrk.txt"
kill "$sender" 2>/dev/null
wait "$sender" 2>/dev/null || true
reads=$(sed -n 's/^Requests\/sec: *//p' "$work/wrk.txt")
p99=$(awk '$1 == "99%" { print $2 }' "$work/wrk.txt")
echo "2. reads of a board of 100 runs while verifying: $reads a second, 99% within $p99"
kill "$server"
wait "$server" 2>/dev/null || true
server=

# 3. 1,000 submissions from 50 clients, the server killed half-way and started again where it
#    was. A client whose connection failed sends again: once its run was kept, 409 says so.
start 127.0.0.1:0 "$work/board3"
address=${url#http://}
address=${address%/}
send_until_answered() {
    for _ in $(seq 1 200); do
        answer=$(submit "$1" "$2")
        case ${answer##* } in
            201|409) echo "$(basename "$2") $answer"; return 0 ;;
        esac
        sleep 0.1
    done
    echo "$(basename "$2") gave up"
}
export -f send_until_answered
ls "$work"/short/*.lanepop | taskset -c "$client_cpus" xargs -P 50 -I{} bash -c 'send_until_answered "$0" {}' "$url" >"$work/three.txt" &
clients=$!
while [[ $(wc -l <"$work/three.txt") -lt 500 ]]; do sleep 0.05; done
kill -9 "$server"
wait "$server" 2>/dev/null || true
killed_at=$(wc -l <"$work/three.txt")
start "$address" "$work/board3"
wait "$clients"
accepted=$(grep -c ' 201$' "$work/three.txt" || true)
again=$(grep -c ' 409$' "$work/three.txt" || true)
lost=0
for id in $(sed -n 's/.*"id":\([0-9]*\).* 201$/\1/p' "$work/three.txt"); do
    [[ $(curl -s -o /dev/null -w '%{http_code}' "${url}runs/$id.lanepop") == 200 ]] || lost=$((lost + 1))
done
kill "$server"
wait "$server" 2>/dev/null || true
server=
rows=$(sqlite3 "$work/board3/scores.sqlite" 'SELECT count(*) FROM runs')
sessions=$(sqlite3 "$work/board3/scores.sqlite" 'SELECT count(DISTINCT session) FROM runs')
echo "3. killed after $killed_at answers; $accepted answered 201, $again 409 (sent again after the kill), $(grep -c 'gave up' "$work/three.txt" || true) gave up; $lost of the 201s missing; $rows runs kept for $sessions sessions"
