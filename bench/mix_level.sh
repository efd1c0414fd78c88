#!/bin/bash
# korvel's mix as a real sound server hears it: PulseAudio with a null sink,
# korvel on a private Xvfb, a busy stretch of play under random keys (as the
# play end-to-end test drives it), the sink's monitor recorded and measured.
#   bench/mix_level.sh RUN_DIR MIX_LEVEL_TOOL [SECONDS]     (default 30 s)
# Needs pulseaudio and pulseaudio-utils (apt-get install pulseaudio
# pulseaudio-utils), Xvfb, xdotool, xwininfo and ImageMagick; says so and
# skips without them.
set -uo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
RUN=$(realpath "${1:?usage: mix_level.sh RUN_DIR MIX_LEVEL_TOOL [SECONDS]}")
TOOL=$(realpath "${2:?usage: mix_level.sh RUN_DIR MIX_LEVEL_TOOL [SECONDS]}")
PLAY_SECONDS=${3:-30}

for tool in pulseaudio parec pactl Xvfb xdotool xwininfo import convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "  skipped: $tool is not installed (apt-get install pulseaudio pulseaudio-utils xvfb xdotool x11-utils imagemagick)"
        exit 0
    fi
done

. "$SRC/tests/e2e/harness.sh"
W=$(mktemp -d /tmp/korvel-mix.XXXXXX) || exit 1
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$W"
}
trap cleanup EXIT

# The sound server: its own home and socket, a null sink named rec.
mkdir -p "$W/xdg"
export HOME=$W XDG_RUNTIME_DIR=$W/xdg PULSE_SERVER=unix:$W/xdg/native
pulseaudio -n --use-pid-file=no --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
    -L "module-null-sink sink_name=rec" \
    -L "module-native-protocol-unix socket=$W/xdg/native auth-anonymous=1" >"$W/pulse.log" 2>&1 &
PIDS+=($!)
for ((i = 0; i < 50; i++)); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "  the sound server did not start:" >&2; cat "$W/pulse.log" >&2; exit 1; }

# A display of our own.
e2e_launch_xvfb || { echo "  Xvfb did not start" >&2; exit 1; }
PIDS+=("$E2E_XVFB_PID")

# to_play: on the title, up to the first entry and decide; elsewhere a decide
# leaves the game-over screen (in play it turns the blade).
to_play() {
    e2e_shot "$GAME" "$W/now.png" && e2e_to_play "$GAME" "$W/now.png"
}

cd "$RUN" || exit 1
SDL_AUDIODRIVER=pulseaudio ./korvel >"$W/korvel.out" 2>&1 &
KORVEL=$!
PIDS+=($KORVEL)
GAME=$(e2e_answer_question $KORVEL Escape) || { echo "  korvel showed no window" >&2; exit 1; }
sleep 1
to_play
sleep 0.5
parec -d rec.monitor --format=s16le --rate=44100 --channels=2 --raw >"$W/mix.raw" 2>"$W/parec.log" &
PAREC=$!
PIDS+=($PAREC)

RANDOM=5309  # the same key sequence on every run
KEYS=(Left Right Up Down c x)
end=$((SECONDS + PLAY_SECONDS))
next_check=$((SECONDS + 3))
while [ $SECONDS -lt $end ]; do
    kill -0 $KORVEL 2>/dev/null || { echo "  korvel ended during play" >&2; cat "$W/korvel.out" >&2; exit 1; }
    key=${KEYS[RANDOM % ${#KEYS[@]}]}
    e2e_hold "$GAME" "$key" "0.$((RANDOM % 3 + 1))"
    if [ $SECONDS -ge $next_check ]; then
        to_play
        next_check=$((SECONDS + 3))
    fi
done
kill -INT $PAREC 2>/dev/null
wait $PAREC 2>/dev/null
echo "  korvel's sound through PulseAudio, ${PLAY_SECONDS} s of play under random keys:"
"$TOOL" "$W/mix.raw"
