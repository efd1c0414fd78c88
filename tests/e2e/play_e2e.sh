#!/bin/bash
# End to end: korvel played under a private Xvfb with real X input.
#   play_e2e.sh RUN_DIR
# The credits page shows its lines; then a game started from the title runs
# for a minute under random play keys without crashing, and screenshots show
# enemies and bullets; F12 still ends korvel with exit code 0.
. "$(dirname "$0")/harness.sh"

RUN_DIR=${1:?usage: play_e2e.sh RUN_DIR}
e2e_require Xvfb xdotool xwininfo import convert
[ -x "$RUN_DIR/korvel" ] || e2e_fail "no korvel in $RUN_DIR"
GRAPH=$RUN_DIR/material/graph
e2e_require_built "$RUN_DIR/data/enemy/enemy0.txt" "$GRAPH/enemy/bullet.bmp"

e2e_begin play
e2e_start_xvfb
W=$E2E_WORK
RANDOM=5309  # the same key sequence on every run

# colours FILE...: the colours of the pictures, one "r,g,b" a line, only those
# with green or blue above 128: the play background is drawn with green and
# blue at half brightness, so no colour of it is among them.
colours() {
    local f
    for f in "$@"; do
        convert "$f" -depth 8 -format %c histogram:info:- |
            sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1,\2,\3/p'
    done | awk -F, '$2 > 128 || $3 > 128' | sort -u
}

# count_colours SHOT LIST: the pixels of the shot whose colour is in LIST.
count_colours() {
    convert "$1" -alpha off -depth 8 -format %c histogram:info:- |
        sed -n 's/^ *\([0-9]*\):.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2,\3,\4/p' |
        awk 'NR == FNR { want[$1] = 1; next } ($2 in want) { n += $1 } END { print n + 0 }' "$2" -
}

# white_in SHOT GEOMETRY: the near-white pixels of a crop (WxH+X+Y).
white_in() {
    e2e_mask "$1" "$W/mask.png" "$2"
    convert "$W/mask.png" -format "%[fx:int(mean * w * h + 0.5)]" info:
}

# ---- start, answering No to the full-screen question ----------------------------
cd "$RUN_DIR" || e2e_fail "cannot enter $RUN_DIR"
./korvel >"$W/korvel.out" 2>&1 &
KORVEL=$!
e2e_track $KORVEL
GAME=$(e2e_answer_question $KORVEL Escape) || e2e_fail "no window titled Project KORVEL after No"
sleep 1
e2e_shot "$GAME" "$W/title.png" || e2e_fail "no screenshot of the title"

# ---- the credits: three entries down, decide -------------------------------------
for i in 1 2 3; do
    e2e_hold "$GAME" Down 0.2
    sleep 0.2
done
e2e_hold "$GAME" z 0.2
sleep 0.5
e2e_shot "$GAME" "$W/credits.png" || e2e_fail "no screenshot of the credits"
# The last two credit lines (y 395 and 415) are white text where the title
# shows its green joypad line.
LINES_AREA=260x40+0+393
before=$(white_in "$W/title.png" $LINES_AREA)
after=$(white_in "$W/credits.png" $LINES_AREA)
echo "credits: $after white pixels in the last lines (title: $before)"
[ "$after" -gt $((before + 250)) ] || e2e_fail "the credits lines are not shown ($after white pixels, title $before)"
e2e_hold "$GAME" Escape 0.2
sleep 0.3

# ---- play for a minute ----------------------------------------------------------------
# Colours found only in the enemy and bullet pictures: not on the title (its
# stars and texts), the player, the blade, the HUD figures or the bursts.
colours "$W/title.png" "$GRAPH"/player/* "$GRAPH/burn.bmp" >"$W/others"
colours "$GRAPH"/enemy/enemy0[0-4].bmp | comm -23 - "$W/others" >"$W/enemy-colours"
colours "$GRAPH/enemy/bullet.bmp" | comm -23 - "$W/others" >"$W/bullet-colours"
[ -s "$W/enemy-colours" ] && [ -s "$W/bullet-colours" ] || e2e_fail "no colours of their own in the enemy or bullet pictures"

# Z and space would decide on the title's menu, whose last entry quits.
KEYS=(Left Right Up Down c x)
best_enemies=0
best_bullets=0
shots=0
end=$((SECONDS + 60))
next_shot=$SECONDS
e2e_shot "$GAME" "$W/now.png" || e2e_fail "no screenshot"
e2e_to_play "$GAME" "$W/now.png"
while [ $SECONDS -lt $end ]; do
    kill -0 $KORVEL 2>/dev/null || { cat "$W/korvel.out"; e2e_fail "korvel ended during play"; }
    key=${KEYS[RANDOM % ${#KEYS[@]}]}
    e2e_hold "$GAME" "$key" "0.$((RANDOM % 3 + 1))"
    if [ $SECONDS -ge $next_shot ]; then
        e2e_shot "$GAME" "$W/now.png" || e2e_fail "no screenshot during play"
        shots=$((shots + 1))
        e=$(count_colours "$W/now.png" "$W/enemy-colours")
        b=$(count_colours "$W/now.png" "$W/bullet-colours")
        [ "$e" -gt "$best_enemies" ] && { best_enemies=$e; cp "$W/now.png" "$W/enemies.png"; }
        [ "$b" -gt "$best_bullets" ] && best_bullets=$b
        e2e_to_play "$GAME" "$W/now.png"
        next_shot=$((SECONDS + 3))
    fi
done
echo "a minute of play: $shots screenshots, at most $best_enemies enemy and $best_bullets bullet pixels"
[ "$best_enemies" -ge 300 ] || e2e_fail "no enemies on the screenshots"
[ "$best_bullets" -ge 100 ] || e2e_fail "no bullets on the screenshots"

# ---- F12 ends it -------------------------------------------------------------------------
kill -0 $KORVEL 2>/dev/null || e2e_fail "korvel ended during play"
e2e_quit "$GAME" $KORVEL || e2e_fail "korvel still runs after F12"
[ "$E2E_EXIT_CODE" = 0 ] || { cat "$W/korvel.out"; e2e_fail "korvel exit code $E2E_EXIT_CODE"; }
echo "F12: korvel ended with exit code 0"
exit 0
