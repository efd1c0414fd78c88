#!/bin/bash
# End to end: korvel under a private Xvfb with real X input.
#   korvel_e2e.sh RUN_DIR FPS_REFERENCE
# The full-screen question appears; Escape (No) opens a 640x480 window titled
# "Project KORVEL", with its icon, whose rate display reads between fps:59.0
# and fps:61.0 within a few seconds; F12 held ends korvel with exit code 0.
# Started again, Return (Yes) starts it too.
. "$(dirname "$0")/harness.sh"

RUN_DIR=${1:?usage: korvel_e2e.sh RUN_DIR FPS_REFERENCE}
FPS_REFERENCE=${2:?usage: korvel_e2e.sh RUN_DIR FPS_REFERENCE}
e2e_require Xvfb xdotool xwininfo xprop import convert compare
[ -x "$RUN_DIR/korvel" ] || e2e_fail "no korvel in $RUN_DIR"
[ -x "$FPS_REFERENCE" ] || e2e_fail "no $FPS_REFERENCE"
e2e_require_built "$RUN_DIR/data/enemy/enemy0.txt"

e2e_begin korvel
e2e_start_xvfb
W=$E2E_WORK

# The rate text lies at the top right; the crop is wider than the text.
CROP_W=100
CROP_H=20
CROP_X=$((640 - CROP_W))

# ---- the question box, answered No --------------------------------------------
cd "$RUN_DIR" || e2e_fail "cannot enter $RUN_DIR"
./korvel >"$W/korvel.out" 2>&1 &
KORVEL=$!
e2e_track $KORVEL
e2e_window_titled "スクリーン設定" 60 >/dev/null || e2e_fail "no question box"
kill -0 $KORVEL 2>/dev/null || e2e_fail "korvel ended while asking"
GAME=$(e2e_answer_question $KORVEL Escape) || e2e_fail "no window titled Project KORVEL after No"
[ "$(e2e_size "$GAME")" = 640x480 ] || e2e_fail "window is $(e2e_size "$GAME"), not 640x480"
echo "question box answered No: 640x480 window \"Project KORVEL\""

# The window carries korvel's icon (resource 333): width and height lead.
icon=
for ((i = 0; i < 30; i++)); do
    icon=$(xprop -id "$GAME" -notype 32c _NET_WM_ICON 2>/dev/null |
        awk -F'[=,]' '/_NET_WM_ICON =/ && $2 + 0 > 0 { print $2 + 0 "x" $3 + 0 }')
    [ -n "$icon" ] && break
    sleep 0.1
done
[ -n "$icon" ] || e2e_fail "the window has no icon"
echo "window icon: ${icon}"

# ---- the references ---------------------------------------------------------------
"$FPS_REFERENCE" >"$W/reference.out" 2>&1 &
REF=$!
e2e_track $REF
REFWIN=$(e2e_window_titled "korvel fps reference" 60) || e2e_fail "no reference window"
sleep 0.5
e2e_shot "$REFWIN" "$W/reference.png" || e2e_fail "no screenshot of the references"
kill $REF 2>/dev/null
wait $REF 2>/dev/null
RATES=()
for ((t = 590; t <= 610; t++)); do
    rate="$((t / 10)).$((t % 10))"
    e2e_mask "$W/reference.png" "$W/ref-$rate.png" "${CROP_W}x${CROP_H}+${CROP_X}+$((22 * (t - 590)))"
    RATES+=("$rate")
done

# ---- the rate korvel shows ---------------------------------------------------------
# Two shots 40 ms apart keep only what stayed (the text, not the falling
# stars). The reading is taken again for a while: the first second shows 0.0,
# and a busy machine can hold a window below the rate now and then.
sleep 2
shown=
seen=
deadline=$((SECONDS + 30))
while [ -z "$shown" ] && [ $SECONDS -lt $deadline ]; do
    e2e_shot "$GAME" "$W/a.png" && sleep 0.04 && e2e_shot "$GAME" "$W/b.png" ||
        e2e_fail "no screenshot of korvel"
    e2e_mask "$W/a.png" "$W/a-mask.png" "${CROP_W}x${CROP_H}+${CROP_X}+0"
    e2e_mask "$W/b.png" "$W/b-mask.png" "${CROP_W}x${CROP_H}+${CROP_X}+0"
    e2e_both "$W/shown.png" "$W/a-mask.png" "$W/b-mask.png"
    best=
    bestDiff=100000
    for rate in "${RATES[@]}"; do
        d=$(e2e_diff "$W/shown.png" "$W/ref-$rate.png")
        if [ "$d" -lt "$bestDiff" ]; then
            bestDiff=$d
            best=$rate
        fi
    done
    # A different digit differs in dozens of pixels; allow a few stray ones.
    if [ "$bestDiff" -le 4 ]; then
        shown=$best
    else
        seen="$seen ${best}~${bestDiff}px"
        sleep 0.5
    fi
done
[ -n "$shown" ] || e2e_fail "the rate shown never matched fps:59.0 .. fps:61.0 (nearest each time:$seen)"
echo "rate shown: fps:$shown ($bestDiff stray pixels)"

# ---- F12 ends it ---------------------------------------------------------------------
e2e_quit "$GAME" $KORVEL || e2e_fail "korvel still runs after F12"
[ "$E2E_EXIT_CODE" = 0 ] || { cat "$W/korvel.out"; e2e_fail "korvel exit code $E2E_EXIT_CODE"; }
echo "F12: korvel ended with exit code 0"

# ---- Return (Yes) starts the game too ---------------------------------------------
# (Without a window manager a full-screen window looks like any other, so only
# the start and the end are checked here.)
./korvel >"$W/korvel-full.out" 2>&1 &
KORVEL=$!
e2e_track $KORVEL
GAME=$(e2e_answer_question $KORVEL Return) || e2e_fail "no window after Yes"
echo "question box answered Yes: window \"Project KORVEL\""
e2e_quit "$GAME" $KORVEL || e2e_fail "korvel still runs after F12 (started with Yes)"
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "korvel exit code $E2E_EXIT_CODE (started with Yes)"
echo "F12: korvel ended with exit code 0"
exit 0
