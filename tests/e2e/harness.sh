# Shared pieces of korvel's end-to-end tests: a private Xvfb, windows found by
# process or title, keys held with real X input, screenshots and exit codes.
# Source it from a bash script:  . "$(dirname "$0")/harness.sh"
# A test never skips: a missing tool or file fails it with the reason, since
# ./build.sh test installs and builds everything the tests need.

E2E_WORK=
E2E_XVFB_PID=
E2E_PIDS=()

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# e2e_require TOOL...: fails the test unless every tool is installed.
e2e_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || e2e_fail "$tool is not installed (./build.sh test installs it)"
    done
}

# e2e_require_built FILE...: fails the test unless the build made every file
# of the run folder named.
e2e_require_built() {
    local file
    for file in "$@"; do
        [ -e "$file" ] || e2e_fail "no $file: build everything first (./build.sh test)"
    done
}

# Kills what the test started (only those processes) and removes the work folder.
e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill -9 "$pid" 2>/dev/null
    done
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    fi
    [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK"
}

# e2e_begin NAME: work folder in $E2E_WORK, cleanup on exit, silent audio.
e2e_begin() {
    E2E_WORK=$(mktemp -d "/tmp/korvel-e2e-$1.XXXXXX") || e2e_fail "no work folder"
    trap e2e_cleanup EXIT
    export SDL_AUDIODRIVER=dummy
    unset SDL_VIDEODRIVER
}

# e2e_launch_xvfb: a private Xvfb on a display number that Xvfb picks itself
# (-displayfd), so servers started side by side never race for one; waits
# until it takes connections, then sets DISPLAY and E2E_XVFB_PID. Returns 1
# if it does not come up within a minute or dies on the way.
e2e_launch_xvfb() {
    local fifo fd line= i
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/korvel-xvfb.XXXXXX") || return 1
    mkfifo -m 600 "$fifo" || return 1
    # Opened both ways the fifo never blocks, whoever comes first.
    exec {fd}<>"$fifo"
    rm -f "$fifo"
    # No reset when the last client leaves: a reset reopens the server's
    # sockets, and a program that connects just then finds no display.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp ${E2E_XVFB_RESETS:--noreset} 3>&"$fd" {fd}>&- >/dev/null 2>&1 &
    E2E_XVFB_PID=$!
    for ((i = 0; i < 60; i++)); do
        read -r -t 1 -u "$fd" line && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || break
    done
    exec {fd}>&-
    if [[ "$line" =~ ^[0-9]+$ ]]; then
        export DISPLAY=":$line"
        return 0
    fi
    kill "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
    E2E_XVFB_PID=
    return 1
}

# Window titles are UTF-8: xwininfo prints them only in a UTF-8 locale, and
# in the caller's POSIX locale prints a conversion failure instead.
E2E_TITLE_LOCALE=C.UTF-8

# e2e_xwininfo ARG...: xwininfo that prints the windows' UTF-8 titles
# whatever the caller's locale.
e2e_xwininfo() {
    LC_ALL=$E2E_TITLE_LOCALE xwininfo "$@"
}

# e2e_start_xvfb: e2e_launch_xvfb for a test, which fails if Xvfb does not
# come up. E2E_XVFB_RESETS=" " gives a server that resets whenever its last
# client leaves, as one without a desktop does.
e2e_start_xvfb() {
    e2e_require Xvfb xwininfo xdotool locale
    locale -a 2>/dev/null | grep -qix 'c\.utf-\?8' ||
        e2e_fail "no $E2E_TITLE_LOCALE locale, which reads the windows' titles (the package libc-bin has it)"
    e2e_launch_xvfb || e2e_fail "Xvfb did not start"
}

# e2e_track PID: kill the process at the end if it is still there.
e2e_track() {
    E2E_PIDS+=("$1")
}

# e2e_busy_cores SECONDS: keeps every core busy with a shell loop of its own
# until the test ends, or the seconds are up should the test be killed
# before it can end them.
e2e_busy_cores() {
    local cores i
    e2e_require nproc
    cores=$(nproc) || e2e_fail "nproc tells no number of cores"
    for ((i = 0; i < cores; i++)); do
        (
            end=$((SECONDS + $1))
            while ((SECONDS < end)); do :; done
        ) &
        e2e_track $!
    done
}

# e2e_window_titled TITLE [SECONDS]: prints the id of the top-level window
# with that exact name (UTF-8 names included), waiting for it to appear. The
# same id must be seen twice in a row: a program may replace its first window.
e2e_window_titled() {
    local title=$1 tries=$((${2:-10} * 10)) i id last=
    for ((i = 0; i < tries; i++)); do
        id=$(e2e_xwininfo -root -tree 2>/dev/null |
            awk -v t="\"$title\":" 'index($0, t) { print $1; exit }')
        if [ -n "$id" ] && [ "$id" = "$last" ]; then
            echo "$id"
            return 0
        fi
        last=$id
        sleep 0.3
    done
    return 1
}

# e2e_no_window_titled TITLE [SECONDS]: waits until no window of that name is
# left. The server takes down an ended program's windows a moment after it
# ends; until then a search for the next program's window could find them.
e2e_no_window_titled() {
    local title=$1 tries=$((${2:-10} * 10)) i
    for ((i = 0; i < tries; i++)); do
        e2e_xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { found = 1 } END { exit !found }' ||
            return 0
        sleep 0.1
    done
    return 1
}

# e2e_size WINDOW: prints "WIDTHxHEIGHT".
e2e_size() {
    e2e_xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

# e2e_hold WINDOW KEY [SECONDS]: holds a key long enough for a frame to see
# it (a plain key press can fall between two polls).
e2e_hold() {
    xdotool keydown --window "$1" "$2" 2>/dev/null
    sleep "${3:-0.2}"
    e2e_release "$1" "$2"
    return 0
}

# e2e_release WINDOW KEY: lets the key go on the window and in the server: a
# program that ends on a key takes its window along, and the server, which
# does not reset between programs, would keep the key down for the next one.
e2e_release() {
    xdotool keyup --window "$1" "$2" 2>/dev/null
    xdotool keyup "$2" 2>/dev/null
}

# e2e_shown WINDOW: true while the window is on the screen.
e2e_shown() {
    e2e_xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# e2e_await_shown WINDOW [SECONDS]: waits until the window is on the screen
# (a minute at most by default). For a window that never takes the focus,
# such as SDL's own message box, which reads keys sent to it once shown.
e2e_await_shown() { e2e_await_window e2e_shown "$1" "${2:-60}"; }

# e2e_takes_input WINDOW: true once the window is on the screen and has the
# input focus: keys sent before may reach a window that has not shown yet,
# or be taken before the program reads them.
e2e_takes_input() {
    local focus
    e2e_shown "$1" || return 1
    focus=$(xdotool getwindowfocus -f 2>/dev/null) || return 1
    [ -n "$focus" ] && [ "$((focus))" = "$(($1))" ]
}

# e2e_await_input WINDOW [SECONDS]: waits until the window takes input (a
# minute at most by default).
e2e_await_input() { e2e_await_window e2e_takes_input "$1" "${2:-60}"; }

# e2e_await_window CHECK WINDOW SECONDS: waits until CHECK WINDOW holds, for
# that long by the clock, however slowly a busy machine goes; false at once
# when the window is gone.
e2e_await_window() {
    local end=$((SECONDS + $3))
    while ((SECONDS < end)); do
        "$1" "$2" && return 0
        e2e_window_exists "$2" || return 1
        sleep 0.1
    done
    "$1" "$2"
}

# e2e_input_window_titled TITLE [SECONDS]: e2e_window_titled for a window
# that takes input; prints its id once it does.
e2e_input_window_titled() {
    local id
    id=$(e2e_window_titled "$@") || return 1
    e2e_await_input "$id" "${2:-10}" || return 1
    echo "$id"
}

# e2e_answer_question PID KEY: answers korvel's full-screen question with KEY
# (Escape: No, Return: Yes) once the box takes input, and prints the id of
# the game window once that takes input. Fails if the box or the game window
# does not within a minute each, or korvel ends.
e2e_answer_question() {
    local pid=$1 key=$2 box game attempt
    box=$(e2e_input_window_titled "スクリーン設定" 60) || return 1
    e2e_hold "$box" "$key" 0.1
    for ((attempt = 0; attempt < 20; attempt++)); do
        game=$(e2e_input_window_titled "Project KORVEL" 3) && { echo "$game"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
    done
    return 1
}

# e2e_window_exists WINDOW: true while the window is there.
e2e_window_exists() {
    e2e_xwininfo -id "$1" >/dev/null 2>&1
}

# e2e_end PID [SECONDS]: waits for a child of this shell to end and sets
# E2E_EXIT_CODE; returns 1 if it still runs after the time. Call it directly,
# not in $(...): a subshell cannot collect its parent's child.
e2e_end() {
    local pid=$1 tries=$((${2:-10} * 10)) i
    E2E_EXIT_CODE=
    for ((i = 0; i < tries; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && return 1
    wait "$pid"
    E2E_EXIT_CODE=$?
    return 0
}

# e2e_quit WINDOW PID [SECONDS]: holds F12 on the window until korvel (a
# child of this shell) ends, however long a busy machine takes to see it
# (60 s at most by default), and sets E2E_EXIT_CODE as e2e_end does.
e2e_quit() {
    local rc
    xdotool keydown --window "$1" F12 2>/dev/null
    e2e_end "$2" "${3:-60}"
    rc=$?
    e2e_release "$1" F12
    return $rc
}

# e2e_shot WINDOW FILE: screenshot of a window.
e2e_shot() {
    import -window "$1" "$2" 2>/dev/null
}

# e2e_mask IN OUT GEOMETRY: the near-white pixels of a crop (WxH+X+Y) as a
# black and white picture, so text drawn in white can be compared whatever
# lies under its soft edges.
e2e_mask() {
    convert "$1" -crop "$3" +repage -colorspace gray -threshold 85% "$2"
}

# e2e_both OUT A B: white only where both masks are white (drops what moved).
e2e_both() {
    convert "$2" "$3" -compose darken -composite "$1"
}

# e2e_diff A B: prints the number of differing pixels.
e2e_diff() {
    compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print int($1) }'
}

# e2e_menu_row SHOT: the top row, counted from y 210, of the title menu's
# highlighted entry; nothing when the title is not shown.
e2e_menu_row() {
    convert "$1" -crop 200x120+0+210 +repage -alpha off -depth 8 txt:- |
        awk -F'[,: ]+' '/#80FF80/ { rows[$2]++ }
            END { top = -1; for (r in rows) if (rows[r] > 3 && (top < 0 || r + 0 < top)) top = r + 0
                  if (top >= 0) print top }'
}

# e2e_to_play WINDOW SHOT: when SHOT shows the title, up to the first entry
# and decide; elsewhere the decide only leaves the game-over screen (in play
# it turns the blade).
e2e_to_play() {
    local row i
    row=$(e2e_menu_row "$2")
    if [ -n "$row" ]; then
        for ((i = 0; i < row / 20; i++)); do
            e2e_hold "$1" Up 0.2
            sleep 0.2
        done
    fi
    e2e_hold "$1" z 0.15
}
