#!/bin/bash
# End to end with no display at all, as from a terminal outside X: korvel,
# padsetup and padcheck started without DISPLAY and without SDL_VIDEODRIVER
# end at once with a plain reason that names them; korvel with exit code 1,
# the tools with -1 (255). padsetup leaves KeyConfig.txt as it was.
#   nodisplay_e2e.sh RUN_DIR
. "$(dirname "$0")/harness.sh"

RUN_DIR=${1:?usage: nodisplay_e2e.sh RUN_DIR}
e2e_begin nodisplay
W=$E2E_WORK
unset DISPLAY WAYLAND_DISPLAY

# program, exit code
for run in "korvel 1" "padsetup 255" "padcheck 255"; do
    set -- $run
    program=$1 expected=$2
    [ -x "$RUN_DIR/$program" ] || e2e_fail "no $program in $RUN_DIR"
    echo untouched >"$W/KeyConfig.txt"
    # A hang is a failure too: the question box must not wait for anyone.
    (cd "$W" && exec timeout 10 "$RUN_DIR/$program") >"$W/out" 2>&1
    code=$?
    [ "$code" != 124 ] || e2e_fail "$program still ran after 10 s"
    [ "$code" = "$expected" ] || e2e_fail "$program ended with $code, not $expected: $(cat "$W/out")"
    grep -qF "$program: no display: set DISPLAY or run under X" "$W/out" ||
        e2e_fail "$program did not say why: $(cat "$W/out")"
    [ "$(cat "$W/KeyConfig.txt")" = untouched ] || e2e_fail "$program changed KeyConfig.txt"
    echo "$program: exit code $code, \"$(grep -F 'no display' "$W/out")\""
done
