#!/bin/bash
# Takes the README's screenshots of korvel under a private Xvfb:
#   docs/screenshots.sh RUN_DIR     (e.g. build/run)
# writes docs/title.png and docs/play.png next to this script.
DOCS=$(cd "$(dirname "$0")" && pwd)
. "$DOCS/../tests/e2e/harness.sh"
RUN_DIR=${1:?usage: screenshots.sh RUN_DIR}
e2e_require Xvfb xdotool xwininfo import
e2e_begin shots
e2e_start_xvfb
cd "$RUN_DIR" || e2e_fail "cannot enter $RUN_DIR"
./korvel >/dev/null 2>&1 &
KORVEL=$!
e2e_track $KORVEL
GAME=$(e2e_answer_question $KORVEL Escape) || e2e_fail "no window"
sleep 2
e2e_shot "$GAME" "$DOCS/title.png" || e2e_fail "no screenshot of the title"
e2e_hold "$GAME" z 0.2
# Weave about the lower field, turning the blade, until formations are in.
RANDOM=77
for ((i = 0; i < 40; i++)); do
    keys=(Left Right Up c Left Right Down c)
    e2e_hold "$GAME" "${keys[RANDOM % 8]}" 0.15
done
e2e_shot "$GAME" "$DOCS/play.png" || e2e_fail "no screenshot of play"
e2e_quit "$GAME" $KORVEL
