# Sourced by the end-to-end scripts and the benchmarks: start_xvfb SIZE [LOG] [WHAT] starts a
# private Xvfb of SIZE (WIDTHxHEIGHT) on a free display, its output in LOG (or nowhere), sets
# xvfb to its process and exports DISPLAY. It uses the folder $work, which the caller made and
# cleans up, with Xvfb, on exit. An X server that does not answer within five seconds ends the
# script with one line ("Xvfb did not start: WHAT", by default "skipped") and status 77.
start_xvfb() {
    local size=$1 log=${2:-/dev/null} what=${3:-skipped}
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$log" &
    xvfb=$!
    for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
    if [[ ! -s $work/display ]]; then
        echo "Xvfb did not start: $what"
        [[ $log == /dev/null ]] || cat "$log"
        exit 77
    fi
    export DISPLAY=:$(cat "$work/display")
}
