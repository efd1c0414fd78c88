#!/bin/bash
# End to end: the start of the programs as a user meets it, under a private
# Xvfb with real X input.
#   startup_e2e.sh RUN_DIR X_CLOSE
# - SIGTERM, SIGINT or SIGHUP while korvel's full-screen question shows ends
#   korvel at once, with exit code 0 and no game window.
# - Closing the question through the window manager starts the game full
#   screen, the size of the desktop.
# - Started from another folder, korvel tells why it cannot run in an error
#   box as well as on stderr, and ends with 1 once the box is answered.
# - With no font for the Japanese texts (none at all, or Latin ones only),
#   korvel, padsetup and padcheck each say so in a box and on stderr, and end
#   as when the kit cannot start (1, 255, 255); padsetup leaves KeyConfig.txt
#   alone.
# - SIGTERM while korvel shows that box ends korvel at once, box and all.
. "$(dirname "$0")/harness.sh"

RUN_DIR=${1:?usage: startup_e2e.sh RUN_DIR X_CLOSE}
X_CLOSE=${2:?usage: startup_e2e.sh RUN_DIR X_CLOSE}
e2e_require Xvfb xdotool xwininfo xprop fc-match
e2e_require_built "$RUN_DIR/korvel" "$RUN_DIR/padsetup" "$RUN_DIR/padcheck" "$X_CLOSE" \
    "$RUN_DIR/data/enemy/enemy0.txt"

e2e_begin startup
e2e_start_xvfb
W=$E2E_WORK
QUESTION="スクリーン設定"

# dialog_titled TITLE: prints the id of a dialog window with that name once
# one shows (korvel's game window, of the same name, is no dialog).
dialog_titled() {
    local i id
    for ((i = 0; i < 600; i++)); do
        for id in $(e2e_xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\":" 'index($0, t) { print $1 }'); do
            if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# answer_box WINDOW PID KEY: holds KEY on the box and waits a minute at
# most for the program (a child of this shell) to end; sets E2E_EXIT_CODE.
# The caller waits until the box reads keys.
answer_box() {
    e2e_hold "$1" "$3" 0.1
    e2e_end "$2" 60
}

# ---- a termination request at the question --------------------------------------------
# A shell starts a program in the background with SIGINT ignored; in a
# terminal's foreground it has the default action, as here. SIGHUP comes as
# the terminal closes.
for sig in TERM INT HUP; do
    e2e_no_window_titled "$QUESTION" 60 || e2e_fail "an earlier question box stays"
    (cd "$RUN_DIR" && exec env --default-signal=INT,HUP ./korvel) >"$W/signal.out" 2>&1 &
    KORVEL=$!
    e2e_track $KORVEL
    e2e_window_titled "$QUESTION" 60 >/dev/null || e2e_fail "no question box"
    kill -$sig $KORVEL
    # Before, korvel took the request for a closed box and ran on full screen.
    e2e_end $KORVEL 10 || e2e_fail "korvel still runs 10 s after SIG$sig at the question"
    [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "korvel ended with $E2E_EXIT_CODE after SIG$sig: $(cat "$W/signal.out")"
    echo "SIG$sig at the question: korvel ended at once with exit code 0"
done

# ---- closed through the window manager -------------------------------------------------
e2e_no_window_titled "$QUESTION" 60 || e2e_fail "an earlier question box stays"
(cd "$RUN_DIR" && exec ./korvel) >"$W/closed.out" 2>&1 &
KORVEL=$!
e2e_track $KORVEL
BOX=$(e2e_input_window_titled "$QUESTION" 60) || e2e_fail "no question box"
"$X_CLOSE" "$BOX" || e2e_fail "could not ask the box to close"
GAME=$(e2e_input_window_titled "Project KORVEL" 60) || e2e_fail "no game window after the question was closed"
DESKTOP=$(e2e_xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$(e2e_size "$GAME")" = "$DESKTOP" ] || e2e_fail "the game window is $(e2e_size "$GAME"), not $DESKTOP"
e2e_quit "$GAME" $KORVEL || e2e_fail "korvel still runs after F12"
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "korvel exit code $E2E_EXIT_CODE"
echo "question closed: korvel ran full screen ($DESKTOP)"

# ---- started from another folder -----------------------------------------------------
mkdir "$W/elsewhere" || e2e_fail "no folder"
e2e_no_window_titled "$QUESTION" 60 || e2e_fail "an earlier question box stays"
(cd "$W/elsewhere" && exec "$RUN_DIR/korvel") >"$W/elsewhere.out" 2>&1 &
KORVEL=$!
e2e_track $KORVEL
BOX=$(e2e_input_window_titled "$QUESTION" 60) || e2e_fail "no question box"
e2e_hold "$BOX" Escape 0.1
ERROR=$(dialog_titled "Project KORVEL") || e2e_fail "no error box: $(cat "$W/elsewhere.out")"
e2e_await_input "$ERROR" || e2e_fail "the error box takes no keys"
kill -0 $KORVEL 2>/dev/null || e2e_fail "korvel ended before the box was answered"
grep -qF "korvel: ./data/enemy/enemy0.txt: cannot be opened" "$W/elsewhere.out" ||
    e2e_fail "korvel did not say why on stderr: $(cat "$W/elsewhere.out")"
answer_box "$ERROR" $KORVEL Return || e2e_fail "korvel still runs after the error box was answered"
[ "$E2E_EXIT_CODE" = 1 ] || e2e_fail "korvel ended with $E2E_EXIT_CODE, not 1"
echo "started elsewhere: an error box, then exit code 1"

# ---- no font for the Japanese texts ----------------------------------------------------
# None at all, or Latin faces only (DejaVu alone), which would draw every
# text as empty boxes.
DEJAVU=$(fc-match -f '%{family[0]}\n%{file}\n' 'DejaVu Sans')
[ "$(sed -n 1p <<<"$DEJAVU")" = "DejaVu Sans" ] || e2e_fail "no DejaVu Sans installed (package fonts-dejavu)"
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$W/no-fonts.conf"
printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir></fontconfig>\n' "$(dirname "$(sed -n 2p <<<"$DEJAVU")")" \
    >"$W/latin-only.conf"
programs=(korvel padsetup padcheck)
codes=(1 255 255)
titles=("Project KORVEL" "ジョイパッド設定" "設定が成功しているかどうかの確認")
for fonts in no-fonts latin-only; do
    for i in 0 1 2; do
        program=${programs[$i]}
        run="$W/$fonts-$program"
        e2e_no_window_titled "${titles[$i]}" 60 || e2e_fail "an earlier window of that name stays"
        mkdir "$run" && echo untouched >"$run/KeyConfig.txt" || e2e_fail "no folder"
        (cd "$run" && FONTCONFIG_FILE="$W/$fonts.conf" exec "$RUN_DIR/$program") >"$run.out" 2>&1 &
        PID=$!
        e2e_track $PID
        BOX=$(e2e_window_titled "${titles[$i]}" 60) || e2e_fail "$fonts: $program shows no box: $(cat "$run.out")"
        e2e_await_shown "$BOX" || e2e_fail "$fonts: $program's box does not show"
        kill -0 $PID 2>/dev/null || e2e_fail "$fonts: $program ended before the box was answered"
        grep -qF "$program: no font for Japanese text found: install the package fonts-ipaexfont-gothic" \
            "$run.out" || e2e_fail "$fonts: $program did not say why on stderr: $(cat "$run.out")"
        answer_box "$BOX" $PID Return || e2e_fail "$fonts: $program still runs after its box was answered"
        [ "$E2E_EXIT_CODE" = "${codes[$i]}" ] ||
            e2e_fail "$fonts: $program ended with $E2E_EXIT_CODE, not ${codes[$i]}"
        [ "$(cat "$run/KeyConfig.txt")" = untouched ] || e2e_fail "$fonts: $program changed KeyConfig.txt"
        echo "$fonts: $program showed why, then exit code $E2E_EXIT_CODE"
    done
done

# ---- a termination request at SDL's own box -----------------------------------------
# That box catches no signal: SIGTERM ends korvel there at once, as anywhere
# else, and the box goes with it.
e2e_no_window_titled "Project KORVEL" 60 || e2e_fail "an earlier window of that name stays"
(cd "$W/no-fonts-korvel" && FONTCONFIG_FILE="$W/no-fonts.conf" exec "$RUN_DIR/korvel") >"$W/plain-term.out" 2>&1 &
PID=$!
e2e_track $PID
BOX=$(e2e_window_titled "Project KORVEL" 60) || e2e_fail "korvel shows no box: $(cat "$W/plain-term.out")"
e2e_await_shown "$BOX" || e2e_fail "korvel's box does not show"
kill -TERM $PID
e2e_end $PID 10 || e2e_fail "korvel still runs 10 s after SIGTERM at its plain box"
[ "$E2E_EXIT_CODE" = $((128 + 15)) ] || e2e_fail "korvel ended with $E2E_EXIT_CODE, not by SIGTERM"
e2e_no_window_titled "Project KORVEL" 10 || e2e_fail "the plain box stays after korvel ended"
echo "SIGTERM at the plain box: korvel ended at once, and the box with it"
exit 0
