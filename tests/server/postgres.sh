#!/usr/bin/env bash
# Tests: a real PostgreSQL for the scoreboard's tests against it, started here in a folder of
# its own on a private port, with the test's own role, and stopped at the end.
#   postgres.sh SERVER_TESTS   runs SERVER_TESTS' ScoreboardPostgres tests against it
# Skips (status 77) where PostgreSQL's server is not installed.
set -uo pipefail
tests=$1
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[[ -n $bin && -x $bin/initdb ]] || { echo "no PostgreSQL server: skipped"; exit 77; }
folder=$(mktemp -d "${TMPDIR:-/tmp}/lanepop-postgres.XXXXXX")
# PostgreSQL will not run as root: as its own user then, in a folder it owns.
as=()
if [[ $(id -u) == 0 ]]; then
    chown postgres "$folder"
    as=(runuser -u postgres --)
fi
stop() {
    "${as[@]}" "$bin/pg_ctl" -D "$folder/db" -m immediate stop >/dev/null 2>&1
    rm -rf "$folder"
}
trap stop EXIT
"${as[@]}" "$bin/initdb" -D "$folder/db" -A trust -U scores >"$folder/initdb.log" 2>&1 ||
    { cat "$folder/initdb.log"; exit 1; }
# A port nobody else has: tried from one drawn at random until one is free.
for try in $(seq 1 20); do
    port=$((20000 + RANDOM % 20000))
    if "${as[@]}" "$bin/pg_ctl" -D "$folder/db" -l "$folder/log" -w -t 30 \
        -o "-p $port -k $folder -c listen_addresses=127.0.0.1 -c fsync=on" start >/dev/null; then
        started=1
        break
    fi
done
[[ ${started:-} == 1 ]] || { cat "$folder/log"; exit 1; }
"${as[@]}" "$bin/createdb" -h 127.0.0.1 -p "$port" -U scores board || exit 1
LANEPOP_POSTGRES="postgresql://scores@127.0.0.1:$port/board" "$tests" \
    --gtest_filter='ScoreboardPostgres.*' --gtest_brief=1
