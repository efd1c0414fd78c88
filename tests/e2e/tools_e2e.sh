#!/bin/bash
# End to end: padsetup and padcheck under Xvfb with real X key events.
#   tools_e2e.sh <folder holding padsetup and padcheck> X_CLOSE
# padsetup must assign eight keys pressed in turn and write KeyConfig.txt,
# finish a save that a signal meets, and leave a key held for the close
# unassigned; padcheck must show the mark on the rows whose keys are held and
# leave the file alone.
set -u
. "$(dirname "$0")/harness.sh"

RUN_DIR=${1:?usage: tools_e2e.sh RUN_DIR X_CLOSE}
X_CLOSE=${2:?usage: tools_e2e.sh RUN_DIR X_CLOSE}
e2e_require Xvfb xdotool xwininfo import compare convert
[ -x "$RUN_DIR/padsetup" ] && [ -x "$RUN_DIR/padcheck" ] || e2e_fail "no tools in $RUN_DIR"

e2e_begin tools
WORK=$E2E_WORK
TOOL_PID=
RC=
fail() { e2e_fail "$*"; }

e2e_start_xvfb

# The 640x480 window of process $1.
window_of() {
    i=0
    while [ $i -lt 600 ]; do
        for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
            if [ "$(e2e_size "$w")" = 640x480 ]; then
                e2e_await_input "$w" || return 1
                echo "$w"
                return 0
            fi
        done
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

hold() {  # window key
    xdotool keydown --window "$1" "$2"
    sleep 0.3
    e2e_release "$1" "$2"
    sleep 0.3
}

# Starts tool $1 in the background with its exit code going to $WORK/$1.rc;
# sets TOOL_PID.
start_tool() {
    rm -f "$WORK/$1.rc" "$WORK/$1.pid"
    ( "$RUN_DIR/$1" 2>"$WORK/$1.err" & echo $! > "$WORK/$1.pid"; wait $!; echo $? > "$WORK/$1.rc" ) &
    i=0
    while [ ! -s "$WORK/$1.pid" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
    TOOL_PID=$(cat "$WORK/$1.pid")
    e2e_track "$TOOL_PID"
}

# Waits up to 60 s for tool $1 to end; sets RC to its exit code.
wait_exit() {
    i=0
    while [ ! -s "$WORK/$1.rc" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
    [ -s "$WORK/$1.rc" ] || return 1
    RC=$(cat "$WORK/$1.rc")
    TOOL_PID=
}

cd "$WORK" || exit 1

# ---- padsetup: eight keys in turn ------------------------------------------------
start_tool padsetup
W=$(window_of $TOOL_PID) || fail "padsetup shows no 640x480 window"
sleep 0.5
for key in Left Right Up Down z x c Escape; do hold "$W" "$key"; done
wait_exit padsetup || fail "padsetup did not end after the eighth key"
[ "$RC" = 0 ] || fail "padsetup exit code $RC"
expected=""
for code in 203 205 200 208 44 45 46 1; do
    expected="${expected}PadNo = -1  DirectInputType = 8  SubInfo0 = $code  SubInfo1 = 0 
"
done
printf '%s' "$expected" > "$WORK/expected.txt"
cmp -s "$WORK/expected.txt" KeyConfig.txt || { diff "$WORK/expected.txt" KeyConfig.txt; fail "KeyConfig.txt differs"; }
echo "padsetup: eight keys assigned and saved"

# ---- padcheck: the mark follows the held keys ------------------------------------
cp KeyConfig.txt "$WORK/saved.txt"
start_tool padcheck
W=$(window_of $TOOL_PID) || fail "padcheck shows no 640x480 window"

# The mark of row r: the 24x24 cell at x 400 of that row.
mark() {  # picture row out
    convert "$1" -crop 24x24+400+$((32 + 24 * $2)) +repage "$3"
}
differs() {
    d=$(compare -metric AE "$1" "$2" null: 2>&1)
    [ "$d" != 0 ]
}
marks() {  # picture prefix: the eight cells as prefix0.png ... prefix7.png
    r=0
    while [ $r -lt 8 ]; do
        mark "$1" $r "$2$r.png"
        r=$((r + 1))
    done
}

# Idle: once padcheck has drawn its list and two shots a moment apart agree.
i=0
while :; do
    [ $i -lt 100 ] || fail "padcheck's screen never settled"
    i=$((i + 1))
    import -window "$W" "$WORK/before.png" && sleep 0.2 && import -window "$W" "$WORK/idle.png" || continue
    differs "$WORK/before.png" "$WORK/idle.png" && continue
    [ "$(convert "$WORK/idle.png" -format '%[fx:maxima > 0]' info:)" = 1 ] && break
done
marks "$WORK/idle.png" "$WORK/idle"

# Held: once both held rows show a mark (a busy machine may take a while to
# draw them), the marks are read.
xdotool keydown --window "$W" Left
xdotool keydown --window "$W" z
i=0
while [ $i -lt 100 ]; do
    i=$((i + 1))
    import -window "$W" "$WORK/held.png" || fail "no screenshot"
    mark "$WORK/held.png" 0 "$WORK/held0.png"
    mark "$WORK/held.png" 4 "$WORK/held4.png"
    differs "$WORK/idle0.png" "$WORK/held0.png" && differs "$WORK/idle4.png" "$WORK/held4.png" && break
    sleep 0.2
done
e2e_release "$W" Left
e2e_release "$W" z
marks "$WORK/held.png" "$WORK/held"

for r in 1 2 3 4 5 6 7; do
    differs "$WORK/idle0.png" "$WORK/idle$r.png" && fail "row $r shows a mark with nothing held"
done
for r in 0 4; do
    differs "$WORK/idle$r.png" "$WORK/held$r.png" || fail "row $r shows no mark while its key is held"
done
differs "$WORK/held0.png" "$WORK/held4.png" && fail "the two held rows show different marks"
for r in 1 2 3 5 6 7; do
    differs "$WORK/idle$r.png" "$WORK/held$r.png" && fail "row $r changed though its key is not held"
done

"$X_CLOSE" "$W"
wait_exit padcheck || fail "padcheck did not end when its window was closed"
[ "$RC" = 0 ] || fail "padcheck exit code $RC"
cmp -s "$WORK/saved.txt" KeyConfig.txt || fail "padcheck changed KeyConfig.txt"
echo "padcheck: marks follow the held keys; KeyConfig.txt untouched"

# Waits until padsetup's window $1 shows its list; the picture goes to $2.
wait_drawn() {
    i=0
    while :; do
        [ $i -lt 100 ] || fail "padsetup's screen never showed its list"
        i=$((i + 1))
        import -window "$1" "$2" 2>/dev/null &&
            [ "$(convert "$2" -format '%[fx:maxima > 0]' info:)" = 1 ] && return 0
        sleep 0.1
    done
}

# ---- padsetup: a termination request just after a close waits for the save -------
# The file read at start ends its lines in CR LF; the save writes them with LF
# alone. SIGTERM and SIGHUP follow the close by a few milliseconds, where
# they may meet the save at any point of it.
printf '%s' "$expected" | sed 's/$/\r/' > "$WORK/crlf.txt"
for delay in 0.003 0.004 0.005 0.006 0.007 0.008 0.009 0.010; do
    mkdir "$WORK/signal-$delay" && cd "$WORK/signal-$delay" || fail "no folder for the run"
    cp "$WORK/crlf.txt" KeyConfig.txt
    start_tool padsetup
    W=$(window_of $TOOL_PID) || fail "padsetup shows no 640x480 window"
    pid=$TOOL_PID
    "$X_CLOSE" "$W" || fail "padsetup's window took no close request"
    sleep "$delay"
    kill -TERM "$pid" 2>/dev/null
    kill -HUP "$pid" 2>/dev/null
    wait_exit padsetup || fail "padsetup did not end after the close and the signals"
    # 143: SIGTERM came after the save, once the window was gone.
    [ "$RC" = 0 ] || [ "$RC" = 143 ] || fail "padsetup exit code $RC (signals $delay s after the close)"
    cmp -s "$WORK/expected.txt" KeyConfig.txt ||
        fail "signals $delay s after the close: KeyConfig.txt is not the saved file"
    left=$(ls -A)
    [ "$left" = KeyConfig.txt ] || fail "signals $delay s after the close: the folder holds $(echo $left)"
done
cd "$WORK" || exit 1
echo "padsetup: SIGTERM and SIGHUP just after a close: the save complete, nothing left beside it"

# ---- padsetup: Alt+F4 ---------------------------------------------------------------
# With no window manager under Xvfb, left Alt goes down until padsetup has
# taken it for the first row, and the window then gets the close request a
# window manager sends for Alt+F4. The first row keeps its entry.
mkdir "$WORK/alt" && cd "$WORK/alt" || fail "no folder for the Alt+F4 run"
cp "$WORK/expected.txt" KeyConfig.txt
start_tool padsetup
W=$(window_of $TOOL_PID) || fail "padsetup shows no 640x480 window"
wait_drawn "$W" "$WORK/alt-idle.png"
rows() {  # picture out: the first two rows
    convert "$1" -crop 640x48+0+32 +repage "$2"
}
rows "$WORK/alt-idle.png" "$WORK/alt-idle-rows.png"
taken=
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    xdotool keydown --window "$W" Alt_L
    i=0
    while [ $i -lt 20 ]; do
        i=$((i + 1))
        import -window "$W" "$WORK/alt-held.png" 2>/dev/null && rows "$WORK/alt-held.png" "$WORK/alt-held-rows.png" &&
            differs "$WORK/alt-idle-rows.png" "$WORK/alt-held-rows.png" && { taken=1; break; }
        sleep 0.1
    done
    [ -n "$taken" ] && break
    e2e_release "$W" Alt_L
done
[ -n "$taken" ] || { e2e_release "$W" Alt_L; fail "padsetup never took left Alt for the first row"; }
"$X_CLOSE" "$W" || fail "padsetup's window took no close request"
wait_exit padsetup || fail "padsetup did not end when its window was closed"
e2e_release "$W" Alt_L
[ "$RC" = 0 ] || fail "padsetup exit code $RC"
cmp -s "$WORK/expected.txt" KeyConfig.txt ||
    { diff "$WORK/expected.txt" KeyConfig.txt; fail "Alt held for the close was saved as an assignment"; }
cd "$WORK" || exit 1
echo "padsetup: Alt+F4 leaves the first row's entry as it was"
exit 0
