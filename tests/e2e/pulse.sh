# Sourced by the scripts that play the game to a private PulseAudio server (tests/e2e/sound.sh,
# bench/measure-sound.sh). `start_pulse RATE` starts one that keeps everything in $work (its
# socket, its cookie, its state), with a null sink named lanepop at RATE; sets pa to its process
# and PULSE_SERVER to it; and returns once it answers, or with status 1 if it never does.
start_pulse() {
    export HOME=$work XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --log-target=stderr \
        --load="module-null-sink sink_name=lanepop rate=$1" \
        --load="module-native-protocol-unix socket=$work/server.sock auth-anonymous=1" \
        2>"$work/pa.log" &
    pa=$!
    export PULSE_SERVER=unix:$work/server.sock
    for _ in $(seq 50); do
        pactl info >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
