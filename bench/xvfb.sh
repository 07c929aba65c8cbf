# Sourced by the bench scripts: installs Xvfb and xdotool when missing, starts Xvfb at $size
# (WIDTHxHEIGHT) on a free display, exports DISPLAY and a silent audio driver, and cleans up
# (Xvfb, the game in $pid, $work) on exit.
"$(dirname "${BASH_SOURCE[0]}")/../scripts/install-deps.sh" bench
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb ${pid:-} 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display") SDL_AUDIODRIVER=dummy
