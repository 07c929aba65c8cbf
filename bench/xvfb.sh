# Sourced by the bench scripts: installs Xvfb and xdotool when missing, starts Xvfb at $size
# (WIDTHxHEIGHT) on a free display with the tests' own helper, exports DISPLAY and a silent audio
# driver, and cleans up (Xvfb, the game in $pid, $work) on exit.
"$(dirname "${BASH_SOURCE[0]}")/../scripts/install-deps.sh" bench
. "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/xvfb.sh"
work=$(mktemp -d)
xvfb=
trap 'kill $xvfb ${pid:-} 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb "$size"
export SDL_AUDIODRIVER=dummy
