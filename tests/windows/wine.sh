#!/usr/bin/env bash
# Runs the Windows build's programs under Wine, in a scratch prefix of the build folder, with
# nothing of Wine's own on standard error and no prompt for Wine's Mono or Gecko.
#   wine.sh PREFIX PROGRAM.exe [ARGS...]  runs a program (CTest's emulator)
#   wine.sh PREFIX --start                makes the prefix if needed and keeps a wineserver up
#   wine.sh PREFIX --stop                 ends that wineserver
#   wine.sh PREFIX --around COMMAND...     runs an end-to-end COMMAND whose programs use the
#                                         prefix, on its X server, and ends the wineserver after
# Wine's sound drivers are left out: the tests' machines have no sound card, and Wine's ALSA
# driver would say so in ALSA's words; the game then finds no device, as Windows without one.
# (LANEPOP_WINE_SOUND=1 keeps its PulseAudio driver.)
# Wine takes an X server whose RandR it cannot use (Xvfb) for a screen of 1024 x 768; the
# prefix has a desktop of 640 x 480 instead, the size of the end-to-end runs' X servers. Wine's
# desktop lives on the X server of the program that opened it first: each end-to-end run has a
# wineserver of its own, and the unit tests, which open no display, another prefix.
set -euo pipefail
export WINEPREFIX=$1 WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv=d"
# LANEPOP_WINE_SOUND=1 keeps Wine's PulseAudio driver, for measuring sound.
[[ -n ${LANEPOP_WINE_SOUND:-} ]] && WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,wineoss.drv=d"
shift

# A program that crashes ends at once, with Wine's line and a failing status (5, the access
# violation's), rather than wait for a debugger: the prefix names one that is not there.
make_prefix() {
    local made=$WINEPREFIX/lanepop-prefix-2
    [[ -f $made ]] && return 0
    # A prefix of an earlier version of this script is made over, by a server of its own.
    [[ -f $WINEPREFIX/system.reg ]] && { wineserver --kill 2>/dev/null || true; }
    mkdir -p "$WINEPREFIX"
    DISPLAY= wineboot --init >/dev/null 2>&1
    set_key() { DISPLAY= wine reg add "$@" /f >/dev/null 2>&1; }
    set_key 'HKCU\Software\Wine\Explorer' /v Desktop /d Default
    set_key 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 640x480
    set_key 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d none
    wineserver --wait
    touch "$made"
}

case "${1:-}" in
    --start)
        make_prefix
        # A server of this prefix left by a run that was stopped half-way would refuse the new one.
        wineserver --kill 2>/dev/null || true
        wineserver --persistent
        # Wine's services start with the first program and keep its standard streams open;
        # started here, they keep no test's output pipe waiting for them.
        DISPLAY= wine cmd.exe /c exit >/dev/null 2>&1 </dev/null
        ;;
    --stop) wineserver --kill 2>/dev/null || true ;;
    --around)
        shift
        make_prefix
        status=0
        "$@" || status=$?
        wineserver --kill 2>/dev/null || true
        exit $status
        ;;
    *)
        make_prefix
        exec wine "$@"
        ;;
esac
