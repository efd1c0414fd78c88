#!/bin/bash
# Every benchmark of korvel in one command; bench/README.md reports what it
# printed on our machine.
#   bench/run.sh [BUILD_DIR]      (default: build, configured if missing)
# Needs Xvfb, xdotool and xwininfo for korvel beside the floor, the pad tools
# at rest and the frame pacing, and with PulseAudio (pulseaudio and
# pulseaudio-utils) for the sound level; everything else runs headless.
set -uo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$SRC/build}
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
BUILD=$(cd "$BUILD" && pwd)
grep -q 'CMAKE_BUILD_TYPE:STRING=\(RelWithDebInfo\|Release\)' "$BUILD/CMakeCache.txt" ||
    echo "warning: $BUILD is not an optimised build; the figures will be slow" >&2
cmake --build "$BUILD" --target korvel padsetup padcheck material kit_bench korvel_floor \
    korvel_startup_bench korvel_play_bench korvel_trig_bench korvel_pacing_bench korvel_mix_level >/dev/null || exit 1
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
echo "== kit: draws on the software renderer (headless; Google Benchmark, 5 repetitions)"
"${HEADLESS[@]}" "$BUILD/bench/kit_bench" --benchmark_out="$BUILD/bench/kit_bench.json" --benchmark_out_format=json
echo "  every repetition in $BUILD/bench/kit_bench.json"
echo
echo "== start-up to the first frame (headless, fresh process each run)"
"$BUILD/bench/korvel_startup_bench" "$RUN"
echo
echo "== the worst play frame (headless, software renderer; Google Benchmark, 5 repetitions)"
"$BUILD/bench/korvel_play_bench" --benchmark_out="$BUILD/bench/play_bench.json" --benchmark_out_format=json "$RUN"
echo "  every repetition in $BUILD/bench/play_bench.json"
echo
echo "== the game's sine, cosine and arc tangent per call, beside the C library's (Google Benchmark, 5 repetitions)"
"$BUILD/bench/korvel_trig_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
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
echo "== under Xvfb: korvel beside the floor, and the frame pacing"
if ! command -v Xvfb >/dev/null; then
    echo "  skipped: Xvfb is not installed"
    exit 0
fi
if ! e2e_launch_xvfb; then
    echo "  Xvfb did not start" >&2
    exit 1
fi

# CPU and peak memory of korvel beside the floor (bench/floor.cpp: a window
# that shows a streamed 640x480 texture 60 times a second and nothing else),
# both in the same Xvfb at the same time, measured over the same seconds.
SECONDS_MEASURED=10
ROUNDS=3
CPU_GOAL=1.3
MEMORY_GOAL_MIB=24
TICKS=$(getconf CLK_TCK)
# cpu_ticks PID: clock ticks of CPU the process (all its threads) has used.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }'; }
peak_kib() { sed -n 's/^VmHWM:\s*\([0-9]*\).*/\1/p' "/proc/$1/status" 2>/dev/null; }
now_s() { date +%s.%N; }
# cpu_side_by_side: percent of a core korvel and the floor used over the
# measured seconds, as "KORVEL FLOOR".
cpu_side_by_side() {
    local k0 f0 t0 k1 f1 t1
    k0=$(cpu_ticks "$KORVEL_PID") f0=$(cpu_ticks "$FLOOR_PID") t0=$(now_s)
    sleep "$SECONDS_MEASURED"
    k1=$(cpu_ticks "$KORVEL_PID") f1=$(cpu_ticks "$FLOOR_PID") t1=$(now_s)
    [ -n "$k1" ] && [ -n "$f1" ] || return 1
    awk -v k="$((k1 - k0))" -v f="$((f1 - f0))" -v t0="$t0" -v t1="$t1" -v hz="$TICKS" \
        'BEGIN { s = (t1 - t0) * hz; printf "%.1f %.1f\n", 100 * k / s, 100 * f / s }'
}
# play_keys WINDOW: moves and turns the blade, as a player would, until killed.
play_keys() {
    while true; do
        e2e_hold "$1" Left 0.3
        e2e_hold "$1" c 0.2
        e2e_hold "$1" Right 0.3
        e2e_hold "$1" z 0.2
    done
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

FLOOR_PID=
KEYS_PID=
stop_side_by_side() {
    [ -n "$KEYS_PID" ] && kill "$KEYS_PID" 2>/dev/null && wait "$KEYS_PID" 2>/dev/null
    [ -n "$FLOOR_PID" ] && kill -TERM "$FLOOR_PID" 2>/dev/null && wait "$FLOOR_PID" 2>/dev/null
    [ -n "$KORVEL_PID" ] && kill -TERM "$KORVEL_PID" 2>/dev/null && wait "$KORVEL_PID" 2>/dev/null
    KEYS_PID= FLOOR_PID= KORVEL_PID=
}
cleanup() {
    stop_side_by_side
    [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null
}

if command -v xdotool >/dev/null && command -v xwininfo >/dev/null; then
    echo "-- korvel beside the floor: CPU over ${SECONDS_MEASURED} s on the title and in play (the question answered No), peak memory"
    ROUND_FILE=$(mktemp) || exit 1
    for ((round = 1; round <= ROUNDS; round++)); do
        (cd "$RUN" && SDL_AUDIODRIVER=dummy exec ./korvel >/dev/null 2>&1) &
        KORVEL_PID=$!
        "$BUILD/bench/korvel_floor" >/dev/null 2>&1 &
        FLOOR_PID=$!
        if ! game=$(e2e_answer_question "$KORVEL_PID" Escape); then
            echo "  round $round: korvel's window did not appear" >&2
            stop_side_by_side
            continue
        fi
        sleep 3  # past the start-up: the music decoded, the text cache filled
        title=$(cpu_side_by_side)
        e2e_hold "$game" z 0.2
        sleep 1
        play_keys "$game" &
        KEYS_PID=$!
        play=$(cpu_side_by_side)
        memory="$(peak_kib "$KORVEL_PID") $(peak_kib "$FLOOR_PID")"
        stop_side_by_side
        set -- $title $play $memory
        if [ $# -ne 6 ]; then
            echo "  round $round: a process ended early" >&2
            continue
        fi
        echo "$@" >>"$ROUND_FILE"
        printf "  round %d: title %s %% (floor %s %%), play %s %% (floor %s %%), peak %d MiB (floor %d MiB)\n" \
            "$round" "$1" "$2" "$3" "$4" $(($5 / 1024)) $(($6 / 1024))
    done
    if [ -s "$ROUND_FILE" ]; then
        col() { awk -v c="$1" '{ print $c }' "$ROUND_FILE" | median; }
        title_ratio=$(awk '{ printf "%.3f\n", ($2 > 0 ? $1 / $2 : 0) }' "$ROUND_FILE" | median)
        play_ratio=$(awk '{ printf "%.3f\n", ($4 > 0 ? $3 / $4 : 0) }' "$ROUND_FILE" | median)
        excess=$(awk '{ print $5 - $6 }' "$ROUND_FILE" | median)
        echo "  medians of $(wc -l <"$ROUND_FILE") rounds:"
        printf "    on the title: korvel %s %% of a core, the floor %s %%: %.2f x the floor (goal %s x)\n" \
            "$(col 1)" "$(col 2)" "$title_ratio" "$CPU_GOAL"
        printf "    in play:      korvel %s %% of a core, the floor %s %%: %.2f x the floor (goal %s x)\n" \
            "$(col 3)" "$(col 4)" "$play_ratio" "$CPU_GOAL"
        printf "    peak memory:  korvel %.1f MiB, the floor %.1f MiB: %.1f MiB above the floor (goal %s MiB)\n" \
            "$(awk -v k="$(col 5)" 'BEGIN { print k / 1024 }')" "$(awk -v k="$(col 6)" 'BEGIN { print k / 1024 }')" \
            "$(awk -v k="$excess" 'BEGIN { print k / 1024 }')" "$MEMORY_GOAL_MIB"
    fi
    rm -f "$ROUND_FILE"
fi
echo "-- the pad tools at rest: CPU over ${SECONDS_MEASURED} s, nothing pressed"
for tool in padsetup padcheck; do
    # In a folder of its own: padsetup saves KeyConfig.txt when it closes.
    dir=$(mktemp -d) || exit 1
    (cd "$dir" && SDL_AUDIODRIVER=dummy exec "$RUN/$tool" >/dev/null 2>&1) &
    KORVEL_PID=$!
    sleep 2
    t0=$(cpu_ticks "$KORVEL_PID") s0=$(now_s)
    sleep "$SECONDS_MEASURED"
    t1=$(cpu_ticks "$KORVEL_PID") s1=$(now_s)
    if [ -n "$t0" ] && [ -n "$t1" ]; then
        awk -v t="$((t1 - t0))" -v s0="$s0" -v s1="$s1" -v hz="$TICKS" -v name="$tool" \
            'BEGIN { printf "  %s: %.1f %% of a core\n", name, 100 * t / ((s1 - s0) * hz) }'
    else
        echo "  $tool did not keep running" >&2
    fi
    kill -TERM "$KORVEL_PID" 2>/dev/null
    wait "$KORVEL_PID" 2>/dev/null
    KORVEL_PID=
    rm -rf "$dir"
done
echo "-- the renderer korvel picks"
SDL_AUDIODRIVER=dummy "$BUILD/bench/korvel_pacing_bench" "$RUN"
echo "-- the software renderer"
SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "$BUILD/bench/korvel_pacing_bench" "$RUN"
echo
echo "== korvel's sound as a real sound server hears it (PulseAudio null sink, own Xvfb)"
"$SRC/bench/mix_level.sh" "$RUN" "$BUILD/bench/korvel_mix_level"
