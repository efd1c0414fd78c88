#!/bin/bash
# End to end: korvel started again and again with every core busy, as
# beside a build, opens its game on the display that showed its question
# each time.
#   busy_start_e2e.sh RUN_DIR
# The server resets whenever its last client leaves, as a bare Xvfb does: a
# program that lets go of the display between its question and its game
# finds none while the server resets, which a busy machine makes slow. Between
# the starts a client of the test's own holds the server, so that a start
# never meets a reset that the end of the one before caused.
. "$(dirname "$0")/harness.sh"

RUN_DIR=${1:?usage: busy_start_e2e.sh RUN_DIR}
STARTS=20
e2e_require Xvfb xdotool xwininfo xprop
e2e_require_built "$RUN_DIR/korvel" "$RUN_DIR/data/enemy/enemy0.txt"

e2e_begin busy-start
E2E_XVFB_RESETS=" " e2e_start_xvfb
W=$E2E_WORK
HOLDER=

# hold_server: a client that stays connected until let_server_go.
hold_server() {
    local i
    : >"$W/holder.out"
    xprop -root -spy WM_NAME >"$W/holder.out" 2>&1 &
    HOLDER=$!
    e2e_track $HOLDER
    for ((i = 0; i < 600; i++)); do
        [ -s "$W/holder.out" ] && return 0
        kill -0 $HOLDER 2>/dev/null || break
        sleep 0.1
    done
    e2e_fail "no client holds the server: $(cat "$W/holder.out")"
}

let_server_go() {
    kill $HOLDER 2>/dev/null
    wait $HOLDER 2>/dev/null
}

# Longer than the starts take on a busy machine; the test's time-out ends
# the test before the loops end themselves.
e2e_busy_cores 400

for ((n = 1; n <= STARTS; n++)); do
    hold_server
    e2e_no_window_titled "スクリーン設定" 60 || e2e_fail "an earlier question box stays"
    e2e_no_window_titled "Project KORVEL" 60 || e2e_fail "an earlier game window stays"
    (cd "$RUN_DIR" && exec ./korvel) >"$W/start$n.out" 2>&1 &
    KORVEL=$!
    e2e_track $KORVEL
    e2e_window_titled "スクリーン設定" 60 >/dev/null ||
        e2e_fail "start $n of $STARTS: no question box: $(cat "$W/start$n.out")"
    let_server_go
    GAME=$(e2e_answer_question $KORVEL Escape) ||
        e2e_fail "start $n of $STARTS: no game window after the question: $(cat "$W/start$n.out")"
    hold_server
    e2e_quit "$GAME" $KORVEL || e2e_fail "start $n of $STARTS: korvel still runs after F12"
    [ "$E2E_EXIT_CODE" = 0 ] ||
        e2e_fail "start $n of $STARTS: korvel ended with $E2E_EXIT_CODE: $(cat "$W/start$n.out")"
    let_server_go
done
echo "with every core busy, korvel reached its game window $STARTS times of $STARTS"
exit 0
