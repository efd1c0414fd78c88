#!/bin/bash
# Every benchmark of korvel in one command; bench/README.md reports what it
# printed on our machine.
#   bench/run.sh [BUILD_DIR]      (default: build, configured if missing)
# Needs Xvfb for the frame pacing; everything else runs headless.
set -uo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$SRC/build}
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
grep -q 'CMAKE_BUILD_TYPE:STRING=\(RelWithDebInfo\|Release\)' "$BUILD/CMakeCache.txt" ||
    echo "warning: $BUILD is not an optimised build; the figures will be slow" >&2
cmake --build "$BUILD" --target korvel padsetup padcheck material kit_bench \
    korvel_startup_bench korvel_play_bench korvel_pacing_bench >/dev/null || exit 1
RUN=$BUILD/run
HEADLESS=(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
# The private Xvfb and the window helpers of the end-to-end tests.
. "$SRC/tests/e2e/harness.sh"
KORVEL_PID=
cleanup() {
    [ -n "$KORVEL_PID" ] && kill "$KORVEL_PID" 2>/dev/null
    [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null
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
if ! e2e_launch_xvfb; then
    echo "  Xvfb did not start" >&2
    exit 1
fi
if command -v xdotool >/dev/null && command -v xwininfo >/dev/null; then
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
