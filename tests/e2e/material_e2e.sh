#!/bin/bash
# End to end: the real programs with missing and damaged material, each case
# in its own copy of the run folder.
#   material_e2e.sh RUN_DIR
# - korvel, under Xvfb, with each of material/graph, se, bgm and cv missing
#   in turn, and with every picture or every sound cut short, cut to its
#   header or filled with garbage behind it: it shows the title, a game starts
#   and is played for a few seconds, and F12 ends it with exit code 0.
#   And with a named pipe in place of every picture, sound and tune.
# - korvel, headless, with an enemy data file missing, damaged or a named
#   pipe: it ends at once with a non-zero code and a message naming the file.
# - padsetup and padcheck, headless, with KeyConfig.txt a folder, a named
#   pipe, unreadable or unwritable: they run, end with 0 when stopped, and
#   the old KeyConfig.txt is never lost or changed; with none, padsetup
#   writes the built-in assignment; a writable one in a read-only folder is
#   saved in place.
. "$(dirname "$0")/harness.sh"

RUN_DIR=${1:?usage: material_e2e.sh RUN_DIR}
e2e_require Xvfb xdotool xwininfo import convert
[ -x "$RUN_DIR/korvel" ] || e2e_fail "no korvel in $RUN_DIR"
e2e_require_built "$RUN_DIR/data/enemy/enemy0.txt" "$RUN_DIR/material/graph"

e2e_begin material
chmod 755 "$E2E_WORK"  # the unprivileged runs below must reach their folders
W=$E2E_WORK
RUN_DIR=$(cd "$RUN_DIR" && pwd)

# fresh NAME: a copy of the run folder in $W/NAME, writable for everybody;
# enters it.
fresh() {
    mkdir -p "$W/$1" && cp -a "$RUN_DIR/." "$W/$1/" && chmod 777 "$W/$1" && cd "$W/$1" ||
        e2e_fail "cannot copy the run folder"
}

# sanitizer_report FILE: true when a sanitizer wrote a report into FILE.
sanitizer_report() {
    grep -qE 'AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:' "$1"
}

# garbage N: N bytes of the same pseudo-random garbage on every run.
garbage() {
    LC_ALL=C awk -v n="$1" 'BEGIN { s = 12345
        for (i = 0; i < n; i++) { s = (s * 1103515245 + 12345) % 2147483648; printf "%c", int(s / 65536) % 256 } }'
}

# damage HOW FILE...: cut each file to half its size, to its first 44 bytes
# (a WAV or BMP header, the start of a PNG or Ogg page), or keep those 44
# bytes and fill the rest with garbage.
damage() {
    local how=$1 f size
    shift
    for f in "$@"; do
        size=$(stat -c %s "$f")
        case $how in
        half) truncate -s $((size / 2)) "$f" ;;
        header) truncate -s 44 "$f" ;;
        garbage) { head -c 44 "$f"; garbage $((size - 44)); } >"$f.tmp" && mv "$f.tmp" "$f" ;;
        esac
    done
}

# highlight_shown SHOT: true while the title menu's highlighted entry shows.
highlight_shown() {
    local n
    n=$(convert "$1" -crop 200x120+0+210 +repage -alpha off -depth 8 txt:- | grep -c '#80FF80')
    [ "$n" -gt 20 ]
}

# ---- korvel plays without the pictures or sounds it cannot load -------------------------
e2e_start_xvfb

# plays CASE: korvel in the current folder: the question box, the title, a
# game started with Z, a few seconds of play keys, F12.
plays() {
    local name=$1 out="$W/$1.korvel.out" game i key
    ./korvel >"$out" 2>&1 &
    local pid=$!
    e2e_track $pid
    game=$(e2e_answer_question $pid Escape) || { cat "$out"; e2e_fail "$name: no window"; }
    sleep 1
    e2e_shot "$game" "$W/$name.title.png" || e2e_fail "$name: no screenshot of the title"
    highlight_shown "$W/$name.title.png" || e2e_fail "$name: the title menu is not shown"
    e2e_hold "$game" z 0.2
    for ((i = 0; i < 12; i++)); do
        key=(Left Right Up Down c x)
        e2e_hold "$game" "${key[RANDOM % 6]}" 0.25
    done
    e2e_shot "$game" "$W/$name.play.png" || e2e_fail "$name: no screenshot of play"
    highlight_shown "$W/$name.play.png" && e2e_fail "$name: still on the title after Z"
    kill -0 $pid 2>/dev/null || { cat "$out"; e2e_fail "$name: korvel ended during play"; }
    e2e_quit "$game" $pid || e2e_fail "$name: korvel still runs after F12"
    [ "$E2E_EXIT_CODE" = 0 ] || { cat "$out"; e2e_fail "$name: korvel exit code $E2E_EXIT_CODE"; }
    sanitizer_report "$out" && { cat "$out"; e2e_fail "$name: sanitizer report"; }
    echo "$name: korvel showed the title, played and ended with 0"
}

RANDOM=4711
for dir in graph se bgm cv; do
    fresh "no-$dir"
    rm -rf "material/$dir"
    plays "no-$dir"
done
# Named pipes in place of every picture, sound and tune: each loads as
# missing, none holds the start-up.
fresh pipes
find material -type f -exec sh -c 'rm "$1" && mkfifo "$1"' pipe {} \; || e2e_fail "pipes: cannot plant the pipes"
plays pipes
for how in half header garbage; do
    fresh "pictures-$how"
    damage $how $(find material/graph -type f)
    plays "pictures-$how"
    fresh "sounds-$how"
    damage $how $(find material/se material/bgm material/cv -type f)
    plays "sounds-$how"
done

# ---- korvel refuses to start on missing or damaged enemy data ------------------------------
# Headless: no display (the question box fails at once), dummy video
# and audio.
HEADLESS=(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)

# refuses CASE FILE: korvel ends by itself, non-zero, naming FILE on stderr.
refuses() {
    local name=$1 file=$2 pid
    "${HEADLESS[@]}" ./korvel >"$W/$name.out" 2>"$W/$name.err" &
    pid=$!
    e2e_track $pid
    e2e_end $pid 30 || e2e_fail "$name: korvel still runs"
    [ "$E2E_EXIT_CODE" != 0 ] || e2e_fail "$name: exit code 0"
    grep -qF "$file" "$W/$name.err" || { cat "$W/$name.err"; e2e_fail "$name: stderr does not name $file"; }
    sanitizer_report "$W/$name.err" && { cat "$W/$name.err"; e2e_fail "$name: sanitizer report"; }
    echo "$name: exit code $E2E_EXIT_CODE, \"$(head -n 1 "$W/$name.err")\""
}

fresh enemy-missing
rm data/enemy/enemy3.txt
refuses enemy-missing enemy3.txt
fresh enemy-folder
rm data/enemy/enemy2.txt && mkdir data/enemy/enemy2.txt
refuses enemy-folder enemy2.txt
fresh enemy-pipe
rm data/enemy/enemy1.txt && mkfifo data/enemy/enemy1.txt
refuses enemy-pipe enemy1.txt
fresh enemy-empty
: >data/enemy/enemy0.txt
refuses enemy-empty enemy0.txt
fresh enemy-short
head -n 6 "$RUN_DIR/data/enemy/enemy4.txt" >data/enemy/enemy4.txt
refuses enemy-short enemy4.txt
fresh enemy-garbage
garbage 400 >data/enemy/enemy5.txt
refuses enemy-garbage enemy5.txt
fresh enemy-number
sed -i '3s/[0-9][0-9.]*$/abc/' data/enemy/enemy1.txt
refuses enemy-number enemy1.txt

# ---- KeyConfig.txt that cannot be read or written -----------------------------------------
# The permission cases need a user whom the permissions bind: root is not.
AS_USER=()
if [ "$(id -u)" = 0 ]; then
    e2e_require setpriv
    AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# stops CASE PROGRAM: runs headless for 2 s, alive; SIGTERM (a closed window
# to the kit) ends it with 0.
stops() {
    local name=$1 program=$2 pid
    "${HEADLESS[@]}" "${AS_USER[@]}" "./$program" >"$W/$name.out" 2>&1 &
    pid=$!
    e2e_track $pid
    sleep 2
    kill -0 $pid 2>/dev/null || { cat "$W/$name.out"; e2e_fail "$name: $program ended by itself"; }
    kill -TERM $pid
    e2e_end $pid 30 || e2e_fail "$name: $program still runs after SIGTERM"
    [ "$E2E_EXIT_CODE" = 0 ] || { cat "$W/$name.out"; e2e_fail "$name: $program exit code $E2E_EXIT_CODE"; }
    sanitizer_report "$W/$name.out" && { cat "$W/$name.out"; e2e_fail "$name: sanitizer report"; }
    echo "$name: $program ran and ended with 0"
}

# A file the programs write in their own form, not the built-in assignment.
OLD_CONFIG=$(printf 'PadNo = %d  DirectInputType = %d  SubInfo0 = %d  SubInfo1 = %d \n' \
    -1 8 203 0  -1 8 205 0  -1 8 200 0  -1 8 208 0  -1 8 44 0  0 7 3 0  0 6 0 9000  -1 8 1 0)

# no_new_file CASE: no file that a save writes first lies about.
no_new_file() {
    local left
    left=$(ls -A | grep '^KeyConfig\.txt\.')
    [ -z "$left" ] || e2e_fail "$1: $left left behind"
}

# same_config CASE: KeyConfig.txt is still OLD_CONFIG and nothing else lies about.
same_config() {
    [ "$(cat KeyConfig.txt)" = "$OLD_CONFIG" ] || e2e_fail "$1: KeyConfig.txt changed or lost"
    no_new_file "$1"
}

fresh keyconfig-none
stops keyconfig-none padsetup
BUILT_IN=$(printf 'PadNo = %d  DirectInputType = %d  SubInfo0 = %d  SubInfo1 = %d \n' \
    0 0 -1 0  0 0 1 0  0 1 -1 0  0 1 1 0  0 3 -1 0  0 3 1 0  0 4 -1 0  0 4 1 0)
[ "$(cat KeyConfig.txt 2>/dev/null)" = "$BUILT_IN" ] || e2e_fail "keyconfig-none: padsetup did not save the built-in assignment"
no_new_file keyconfig-none

fresh keyconfig-kept
echo "$OLD_CONFIG" >KeyConfig.txt
chmod 666 KeyConfig.txt
stops keyconfig-kept padsetup
same_config keyconfig-kept  # read at start, saved back unchanged

fresh keyconfig-folder
mkdir KeyConfig.txt
for program in padsetup padcheck; do stops keyconfig-folder $program; done
[ -d KeyConfig.txt ] && [ -z "$(ls -A KeyConfig.txt)" ] || e2e_fail "keyconfig-folder: the folder changed"
no_new_file keyconfig-folder

fresh keyconfig-pipe
mkfifo KeyConfig.txt
for program in padsetup padcheck; do stops keyconfig-pipe $program; done
[ -p KeyConfig.txt ] || e2e_fail "keyconfig-pipe: the pipe was written over"
no_new_file keyconfig-pipe

fresh keyconfig-unreadable
echo "$OLD_CONFIG" >KeyConfig.txt
chmod 000 KeyConfig.txt
for program in padsetup padcheck; do stops keyconfig-unreadable $program; done
chmod 644 KeyConfig.txt
same_config keyconfig-unreadable

fresh keyconfig-read-only
echo "$OLD_CONFIG" >KeyConfig.txt
chmod 444 KeyConfig.txt
stops keyconfig-read-only padsetup
same_config keyconfig-read-only

# A file that may be written in a folder that may not: saved in place
# (the CRLF line ends it was read with come back as LF).
fresh keyconfig-read-only-folder
echo "$OLD_CONFIG" | sed 's/$/\r/' >KeyConfig.txt
chmod 666 KeyConfig.txt
inode=$(stat -c %i KeyConfig.txt)
chmod 555 .
stops keyconfig-read-only-folder padsetup
chmod 755 .
same_config keyconfig-read-only-folder
[ "$(stat -c %i KeyConfig.txt)" = "$inode" ] || e2e_fail "keyconfig-read-only-folder: not written in place"
exit 0
