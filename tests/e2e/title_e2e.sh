#!/bin/bash
# End to end: korvel's title screen and menu under a private Xvfb with real X
# input.
#   title_e2e.sh RUN_DIR             the test
#   title_e2e.sh RUN_DIR reference   rewrites the pictures in reference/
# The title shows its texts, icons and art as the stored picture has them;
# down, down, decide turns "音声ON" into "音声OFF" (and decide again back);
# the first entry starts a game in which the arrow keys move the player and Z
# and C turn the blade; ESC brings the same title back; the fifth entry ends
# korvel with exit code 0.
. "$(dirname "$0")/harness.sh"

RUN_DIR=${1:?usage: title_e2e.sh RUN_DIR [reference]}
MODE=${2:-test}
REFERENCE=$(cd "$(dirname "$0")" && pwd)/reference
e2e_require Xvfb xdotool xwininfo import convert
[ -x "$RUN_DIR/korvel" ] || e2e_fail "no korvel in $RUN_DIR"
e2e_require_built "$RUN_DIR/data/enemy/enemy0.txt" "$RUN_DIR/material/graph/player/blade.bmp"
if [ "$MODE" = test ]; then
    [ -f "$REFERENCE/title.png" ] && [ -f "$REFERENCE/title-voice-off.png" ] ||
        e2e_fail "no reference pictures in $REFERENCE"
fi

e2e_begin title
e2e_start_xvfb
W=$E2E_WORK

# The whole screen but the rate text's rows, and the voice entry alone.
SCREEN_AREA=640x460+0+20
VOICE_AREA=120x22+25+254
# Within 3 % a pixel has stayed; beyond 10 % it differs from the reference.
SAME_LEVEL=3%
DIFFERENT_LEVEL=10%

# ---- pictures: what stays on screen while the background scrolls and the
# stars fall ---------------------------------------------------------------------

# shots PREFIX COUNT: COUNT screenshots PREFIX-0.png ... at uneven intervals,
# so no scroll position comes back in all of them.
shots() {
    local i
    for ((i = 0; i < $2; i++)); do
        ((i > 0)) && sleep "0.$((i % 3 * 13 + 17))"
        e2e_shot "$GAME" "$1-$i.png" || e2e_fail "no screenshot"
    done
}

# changed A B AREA OUT LEVEL: white where the two pictures differ by more than
# LEVEL in any channel within AREA.
changed() {
    convert "$1" -alpha off -crop "$3" +repage \( "$2" -alpha off -crop "$3" +repage \) \
        -compose difference -composite -separate -evaluate-sequence max \
        -threshold "$5" "$4"
}

# kept OUT AREA PREFIX COUNT: white where all COUNT shots agree.
kept() {
    local i
    changed "$3-0.png" "$3-1.png" "$2" "$1" $SAME_LEVEL
    for ((i = 2; i < $4; i++)); do
        changed "$3-0.png" "$3-$i.png" "$2" "$W/one.png" $SAME_LEVEL
        convert "$1" "$W/one.png" -compose lighten -composite "$1"
    done
    convert "$1" -negate "$1"
}

white_count() {
    convert "$1" -format "%[fx:int(mean * w * h + 0.5)]" info:
}

# make_reference OUT AREA: the first of twenty shots, transparent where the
# shots disagree.
make_reference() {
    shots "$W/ref" 20
    kept "$W/ref-kept.png" "$2" "$W/ref" 20
    convert "$W/ref-0.png" -alpha off -crop "$2" +repage "$W/ref-kept.png" -alpha off \
        -compose copy_opacity -composite -background black -alpha background "$1"
    echo "wrote $1 ($(white_count "$W/ref-kept.png") fixed pixels)"
}

# compare_reference REF AREA PREFIX: three shots against a reference; sets
# COVERED (per cent of the reference's fixed pixels that also stayed in the
# shots), MOVED (the reference's fixed pixels that did not stay) and WRONG
# (the pixels that stayed but differ from the reference).
compare_reference() {
    shots "$3" 3
    kept "$3-kept.png" "$2" "$3" 3
    convert "$1" -alpha extract "$W/ref-fixed.png"
    convert "$3-kept.png" "$W/ref-fixed.png" -compose darken -composite "$3-both.png"
    convert "$1" -alpha off "$W/ref-colours.png"
    # The reference is already cropped: compare it whole.
    convert "$3-0.png" -alpha off -crop "$2" +repage "$3-area.png"
    changed "$3-area.png" "$W/ref-colours.png" "${2%%+*}+0+0" "$3-diff.png" $DIFFERENT_LEVEL
    convert "$3-both.png" "$3-diff.png" -compose darken -composite "$3-wrong.png"
    local fixed both
    fixed=$(white_count "$W/ref-fixed.png")
    both=$(white_count "$3-both.png")
    COVERED=$((100 * both / fixed))
    MOVED=$((fixed - both))
    WRONG=$(white_count "$3-wrong.png")
    LAST_SHOT=$3-0.png
}

# Font rendering and the slowest stars leave a few stray pixels; a changed
# text or icon differs in hundreds.
STRAY_PIXELS=20
MIN_COVERED=70

# expect_reference NAME AREA WHAT: the screen matches reference/NAME.
expect_reference() {
    compare_reference "$REFERENCE/$1" "$2" "$W/${1%.png}-$((++CHECKS))"
    echo "$3: $COVERED % of the reference's fixed pixels compared, $WRONG differ, $MOVED move"
    [ "$COVERED" -ge $MIN_COVERED ] && [ "$WRONG" -le $STRAY_PIXELS ] ||
        e2e_fail "$3 does not match $1 ($COVERED % compared, $WRONG pixels differ)"
}

# expect_not_reference NAME AREA WHAT: the screen differs from reference/NAME.
expect_not_reference() {
    compare_reference "$REFERENCE/$1" "$2" "$W/${1%.png}-$((++CHECKS))"
    echo "$3: $WRONG pixels differ from $1, $MOVED of its fixed ones move"
    [ "$WRONG" -gt $((STRAY_PIXELS * 2)) ] || e2e_fail "$3 looks like $1 ($WRONG pixels differ)"
}
CHECKS=0

# voice_end SHOT: the right end of the highlighted (128,255,128) text in the
# voice entry's row: "音声OFF" reaches further than "音声ON".
voice_end() {
    convert "$1" -crop 200x22+0+254 +repage -alpha off -depth 8 txt:- |
        awk -F'[,: ]+' '/#80FF80/ && $1 > x { x = $1 } END { print x + 0 }'
}

# ---- the player and the blade in play -------------------------------------------
# The hit circles are shown at the start: the player's blue (0,0,255) one,
# centred 8 px below the player, and the blade's red (255,0,0) ones along its
# length; both shake with a hit. The HP bar's green (0,255,0) does not.

# player_at SHOT: prints "BAR_X BAR_Y BLADE": the left end and the row of the
# HP bar, and the blade's direction from the hit circle: up, right, down or
# left, or "none" when no side clearly holds most of the red. "none" alone
# when there is no player.
player_at() {
    convert "$1" -alpha off -depth 8 txt:- | awk -F'[,: ]+' '
        /#0000FF/ { n++; sx += $1; sy += $2 }
        /#FF0000/ { rx[++r] = $1; ry[r] = $2 }
        /#00FF00/ { g[$2]++; if (!($2 in gx) || $1 < gx[$2]) gx[$2] = $1 }
        END {
            for (row in g) if (g[row] > best) { best = g[row]; barY = row + 0 }
            if (n < 20 || best < 10) { print "none"; exit }
            x = sx / n; y = sy / n - 8
            for (i = 1; i <= r; i++) {
                dx = rx[i] - x; dy = ry[i] - y
                if (dx >= -14 && dx <= 14 && dy >= -100 && dy <= -12) c["up"]++
                if (dx >= -14 && dx <= 14 && dy >= 12 && dy <= 100) c["down"]++
                if (dy >= -14 && dy <= 14 && dx >= 12 && dx <= 100) c["right"]++
                if (dy >= -14 && dy <= 14 && dx >= -100 && dx <= -12) c["left"]++
            }
            split("up right down left", side, " ")
            blade = "none"; top = 0; second = 0
            for (k = 1; k <= 4; k++) {
                v = c[side[k]] + 0
                if (v > top) { second = top; top = v; blade = side[k] } else if (v > second) second = v
            }
            if (top < 150 || top < 3 * second) blade = "none"
            printf "%d %d %s\n", gx[barY], barY, blade
        }'
}

# play_shot NAME [KEY]: holds KEY, then a screenshot play-NAME.png. The shots
# are read only after the game, so that it stays short.
play_shot() {
    [ -n "$2" ] && press "$2"
    e2e_shot "$GAME" "$W/play-$1.png" || e2e_fail "no screenshot in play"
}

# in_play NAME: sets PX PY BLADE from play-NAME.png.
in_play() {
    read -r PX PY BLADE < <(player_at "$W/play-$1.png")
    [ "$PX" != none ] || e2e_fail "$1: no player on the screen (play-$1.png)"
    echo "$1: HP bar at $PX,$PY, blade $BLADE"
}

# blade_after NAME DIRECTION: the blade points that way in play-NAME.png.
blade_after() {
    in_play "$1"
    [ "$BLADE" = "$2" ] || e2e_fail "after $1 the blade points $BLADE, not $2"
}

# moved NAME DX DY: the player moved against the last position by at least
# 20 px in the sign of DX and DY, and by less than 4 px on a zero axis.
moved() {
    local x=$PX y=$PY dx dy
    in_play "$1"
    dx=$((PX - x))
    dy=$((PY - y))
    ok_axis() {
        case $1 in
            0) [ "${2#-}" -lt 4 ] ;;
            +) [ "$2" -ge 20 ] ;;
            -) [ "$2" -le -20 ] ;;
        esac
    }
    ok_axis "$2" $dx && ok_axis "$3" $dy ||
        e2e_fail "$1 moved the player by $dx,$dy"
}

# ---- start, answering No to the full-screen question ---------------------------
cd "$RUN_DIR" || e2e_fail "cannot enter $RUN_DIR"
./korvel >"$W/korvel.out" 2>&1 &
KORVEL=$!
e2e_track $KORVEL
GAME=$(e2e_answer_question $KORVEL Escape) || e2e_fail "no window titled Project KORVEL after No"
[ "$(e2e_size "$GAME")" = 640x480 ] || e2e_fail "window is $(e2e_size "$GAME"), not 640x480"
sleep 1

press() {
    e2e_hold "$GAME" "$1" 0.15
    sleep 0.25
}

if [ "$MODE" = reference ]; then
    mkdir -p "$REFERENCE"
    make_reference "$REFERENCE/title.png" $SCREEN_AREA
    press Down
    press Down
    press z
    make_reference "$REFERENCE/title-voice-off.png" $VOICE_AREA
    e2e_quit "$GAME" $KORVEL
    exit 0
fi

# ---- the title screen -------------------------------------------------------------
expect_reference title.png $SCREEN_AREA "title screen"

# ---- the voice entry ---------------------------------------------------------------
press Down
press Down
expect_not_reference title-voice-off.png $VOICE_AREA "voice entry selected, still 音声ON"
on_end=$(voice_end "$LAST_SHOT")
press z
expect_reference title-voice-off.png $VOICE_AREA "voice entry decided"
off_end=$(voice_end "$LAST_SHOT")
echo "highlighted voice entry ends at x $on_end before, $off_end after"
[ "$on_end" -gt 50 ] && [ "$off_end" -ge $((on_end + 5)) ] ||
    e2e_fail "the voice entry did not grow from 音声ON to 音声OFF (ends at $on_end, then $off_end)"
press z
expect_not_reference title-voice-off.png $VOICE_AREA "voice entry decided again"
[ "$(voice_end "$LAST_SHOT")" = "$on_end" ] || e2e_fail "the second decide did not bring 音声ON back"

# ---- a game: the arrows move the player, Z and C turn the blade ---------------------
press Up
press Up
press z
sleep 0.2
# The blade first, while the enemies are still far from the start row.
play_shot start
play_shot c c
play_shot z z
play_shot z-again z
play_shot up Up
play_shot left Left
play_shot right Right
play_shot down Down

# ---- ESC: the title as at the start -------------------------------------------------
press Escape
sleep 0.3
kill -0 $KORVEL 2>/dev/null || e2e_fail "korvel ended in play"
expect_reference title.png $SCREEN_AREA "title after ESC"

# ---- what the game's shots show -----------------------------------------------------
blade_after start up
blade_after c right
blade_after z up
blade_after z-again left
moved up 0 -
moved left - 0
moved right + 0
moved down 0 +

# ---- the fifth entry ends korvel -----------------------------------------------------
for i in 1 2 3 4; do
    press Down
done
kill -0 $KORVEL 2>/dev/null || e2e_fail "korvel ended before the quit entry was decided"
press z
e2e_end $KORVEL 60 || e2e_fail "korvel still runs after the quit entry"
[ "$E2E_EXIT_CODE" = 0 ] || { cat "$W/korvel.out"; e2e_fail "korvel exit code $E2E_EXIT_CODE"; }
echo "ゲーム終了: korvel ended with exit code 0"
exit 0
