#!/bin/bash
# Every benchmark of korvel in one command; bench/README.md reports what it
# printed on our machine.
#   bench/run.sh [BUILD_DIR]      (default: build, configured if missing)
# Needs Xvfb for the frame pacing and, with PulseAudio (pulseaudio and
# pulseaudio-utils), for the sound level; everything else runs headless.
set -uo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$SRC/build}
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
grep -q 'CMAKE_BUILD_TYPE:STRING=\(RelWithDebInfo\|Release\)' "$BUILD/CMakeCache.txt" ||
    echo "warning: $BUILD is not an optimised build; the figures will be slow" >&2
cmake --build "$BUILD" --target korvel padsetup padcheck material kit_bench \
    korvel_startup_bench korvel_play_bench korvel_pacing_bench korvel_mix_level >/dev/null || exit 1
RUN=$BUILD/run
HEADLESS=(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
XVFB_PID=
KORVEL_PID=
cleanup() {
    [ -n "$KORVEL_PID" ] && kill "$KORVEL_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
}
trap cleanup EXIT

echo "machine: $(nproc) CPUs, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)"
echo
echo "== kit: a busy frame drawn on the software renderer (headless)"
"${HEADLESS[@]}" "$BUILD/bench/kit_bench"
echo
echo "== start-up to the first frame (headless, fresh process each run)"
"$BUILD/bench/korvel_startup_bench" "$RUN"
echo
echo "== the worst play frame (headless, software renderer)"
"$BUILD/bench/korvel_play_bench" "$RUN"
echo
echo "== peak memory of korvel itself (headless, 8 s on the title)"
(cd "$RUN" && exec "${HEADLESS[@]}" ./korvel >/dev/null 2>&1) &
KORVEL_PID=$!
sleep 8
if kill -0 "$KORVEL_PID" 2>/dev/null; then
    sed -n 's/^VmHWM:\s*/  peak resident memory: /p' "/proc/$KORVEL_PID/status"
    kill -TERM "$KORVEL_PID"
    wait "$KORVEL_PID" 2>/dev/null
else
    echo "  korvel did not keep running" >&2
fi
KORVEL_PID=

echo
echo "== under Xvfb: korvel's memory in play, and the frame pacing"
if ! command -v Xvfb >/dev/null; then
    echo "  skipped: Xvfb is not installed"
    exit 0
fi
n=170
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
for ((i = 0; i < 50; i++)); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
done
export DISPLAY=":$n"
if command -v xdotool >/dev/null && command -v xwininfo >/dev/null; then
    . "$SRC/tests/e2e/harness.sh"
    echo "-- peak memory of korvel itself under X: the question answered No, 8 s of play"
    (cd "$RUN" && SDL_AUDIODRIVER=dummy exec ./korvel >/dev/null 2>&1) &
    KORVEL_PID=$!
    if box=$(e2e_window_titled "スクリーン設定" 10); then
        e2e_hold "$box" Escape 0.1
        if game=$(e2e_window_titled "Project KORVEL" 10); then
            sleep 1
            e2e_hold "$game" z 0.2
            for ((i = 0; i < 16; i++)); do e2e_hold "$game" Left 0.25; e2e_hold "$game" c 0.25; done
            sed -n 's/^VmHWM:\s*/  peak resident memory: /p' "/proc/$KORVEL_PID/status"
        fi
    fi
    kill -TERM "$KORVEL_PID" 2>/dev/null
    wait "$KORVEL_PID" 2>/dev/null
    KORVEL_PID=
fi
echo "-- the renderer korvel picks"
SDL_AUDIODRIVER=dummy "$BUILD/bench/korvel_pacing_bench" "$RUN"
echo "-- the software renderer"
SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "$BUILD/bench/korvel_pacing_bench" "$RUN"
echo
echo "== korvel's sound as a real sound server hears it (PulseAudio null sink, own Xvfb)"
"$SRC/bench/mix_level.sh" "$RUN" "$BUILD/bench/korvel_mix_level"
