# Sourced by the end-to-end tests: a private X server with a window manager, and helpers to find,
# click and photograph the game's windows.
E2E_PIDS=()
E2E_XDIRS=()
# The machine running the tests may have no sound card; the game then stays silent either way.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# Each run starts from its own empty settings folder, so the runner's own settings never take part.
XDG_CONFIG_HOME=$(mktemp -d /tmp/vx-e2e-config.XXXXXX)
export XDG_CONFIG_HOME
# Every game saves a replay: keep them out of the real state folder of whoever runs the tests.
XDG_STATE_HOME=$(mktemp -d /tmp/vx-e2e-state.XXXXXX)
export XDG_STATE_HOME

# Stops the X server and window manager e2e_start_x started.
e2e_stop_x() {
    local pid dir
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    E2E_PIDS=()
    for dir in "${E2E_XDIRS[@]}"; do
        case "$dir" in /tmp/vx-e2e-x.*) rm -rf "$dir" ;; esac
    done
    E2E_XDIRS=()
}

e2e_cleanup() {
    e2e_stop_x
    case "$XDG_CONFIG_HOME" in /tmp/vx-e2e-config.*) rm -rf "$XDG_CONFIG_HOME" ;; esac
    case "$XDG_STATE_HOME" in /tmp/vx-e2e-state.*) rm -rf "$XDG_STATE_HOME" ;; esac
}

# Starts Xvfb and a window manager on a display of their own and exports DISPLAY and XAUTHORITY.
# E2E_SCREEN sets the screen's size (default 1024x768), E2E_WM the manager: matchbox (the default),
# which gives every window the whole screen, openbox, which keeps the sizes windows ask for, or none
# (for a Wayland compositor, whose window is all the screen holds).
# The server picks a free display itself (-displayfd) and admits only clients that hold the random
# cookie in our own authority file, so nothing of ours can talk to another program's server; if the
# server answering on DISPLAY is not the one started here, the script fails at once, saying so.
e2e_start_x() {
    local dir
    dir=$(mktemp -d /tmp/vx-e2e-x.XXXXXX) || e2e_x_fail "could not make a folder for the X server"
    E2E_XDIRS+=("$dir")
    # One random cookie for whatever display the server picks: an entry of the family "wild"
    # (ffff) with no address and no display number, MIT-MAGIC-COOKIE-1, 16 bytes.
    export XAUTHORITY=$dir/xauthority
    echo "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 $(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" |
        xauth -q -f "$XAUTHORITY" nmerge - 2>/dev/null && [ -s "$XAUTHORITY" ] ||
        e2e_x_fail "could not write the X authority file $XAUTHORITY"
    mkfifo "$dir/displayfd"
    # One server of ours at a time looks for its display: two doing so together can unlink each
    # other's socket file (-displayfd takes no lock file). -noreset: a server resetting as our
    # check's client leaves left the window manager, starting then, unable to open the display.
    local lock
    exec {lock}>/tmp/.vx-e2e-xstart.lock
    flock -w 120 "$lock" || e2e_x_fail "another e2e run held /tmp/.vx-e2e-xstart.lock for 120 s"
    Xvfb -displayfd 3 -noreset -auth "$XAUTHORITY" -screen 0 "${E2E_SCREEN:-1024x768}x24" -nolisten tcp \
        3>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 {lock}>&- &
    local xvfb=$!
    E2E_PIDS+=("$xvfb")
    # The server writes its display number once it takes connections (generous: a loaded machine).
    local n=""
    read -r -t 120 n <"$dir/displayfd"
    exec {lock}>&-
    case $n in
    '' | *[!0-9]*) e2e_x_fail "Xvfb gave no display number within 120 s ($(tail -3 "$dir/xvfb.log" | tr '\n' ' '))" ;;
    esac
    export DISPLAY=:$n
    # Ours: our Xvfb is the process listening on the display's socket, it accepts our cookie, and it
    # refuses a client without it (the cookie, which only our file holds, is what keeps others out).
    # (-displayfd implies -nolock: the server writes no /tmp/.X$n-lock to look at.)
    kill -0 "$xvfb" 2>/dev/null || e2e_x_fail "our Xvfb ended after taking $DISPLAY"
    e2e_x_listener_is "$xvfb" "$n" ||
        e2e_x_fail "the X server listening on $DISPLAY is not our Xvfb (process $xvfb)"
    xdpyinfo >/dev/null 2>&1 || e2e_x_fail "the X server on $DISPLAY refuses our cookie: it is not ours"
    XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1 &&
        e2e_x_fail "the X server on $DISPLAY lets in clients without our cookie"
    case ${E2E_WM:-matchbox} in
    none) return 0 ;;
    openbox) openbox >"$dir/wm.log" 2>&1 & ;;
    *) matchbox-window-manager -use_titlebar yes >"$dir/wm.log" 2>&1 & ;;
    esac
    local wm=$!
    E2E_PIDS+=("$wm")
    e2e_wait_wm "$wm" "$dir"
}

# Succeeds when process $1 holds the listening socket of display $2 that clients connect to: on Linux
# the abstract socket @/tmp/.X11-unix/X$2, which clients try first and only one server can hold;
# without one, the file /tmp/.X11-unix/X$2. (A server starting beside ours may hold that file for a
# moment while it finds the display taken.)
e2e_x_listener_is() {
    local inodes fd
    [ -r /proc/net/unix ] || return 0   # nothing to look at here; the cookie checks remain
    inodes=$(awk -v a="@/tmp/.X11-unix/X$2" '$4 == "00010000" && $8 == a { print $7 }' /proc/net/unix)
    [ -n "$inodes" ] ||
        inodes=$(awk -v f="/tmp/.X11-unix/X$2" '$4 == "00010000" && $8 == f { print $7 }' /proc/net/unix)
    [ -n "$inodes" ] || return 1
    # (grep reads to the end: one that stopped at the first match would fail the loop writing to it
    # under pipefail, as in record-replays.sh.)
    for fd in /proc/"$1"/fd/*; do readlink "$fd"; done 2>/dev/null | grep -xF "socket:[$(echo "$inodes" | head -1)]" >/dev/null
}

# Waits (up to 60 s) for the window manager, process $1 (its log in folder $2), to say it manages the screen: it names
# itself on the root window (_NET_SUPPORTING_WM_CHECK) once it has taken it. A window mapped before
# that is taken over when the manager starts, so nothing more needs to settle.
e2e_wait_wm() {
    local i
    for i in $(seq 600); do
        [ -n "$(wmctrl -m 2>/dev/null)" ] && return 0
        kill -0 "$1" 2>/dev/null || { wait "$1"; e2e_x_fail "the window manager ended on $DISPLAY (exit code $?:" \
            "$(tail -3 "$2/wm.log" | tr '\n' ' ') Xvfb: $(tail -3 "$2/xvfb.log" | tr '\n' ' '))"; }
        sleep 0.1
    done
    e2e_x_fail "no window manager took $DISPLAY within 60 s"
}

# The test cannot go on on this display: says why and ends the script.
e2e_x_fail() {
    echo "e2e: FAIL: $*"
    exit 1
}

# Ids of the managed windows titled exactly $1 (the window manager's list also holds the message
# boxes, which SDL opens from a child process).
e2e_windows_named() {
    wmctrl -l 2>/dev/null | while read -r id _desk _host title; do
        [ "$title" = "$1" ] && echo "$id"
    done
}

# Prints the id of the first window titled exactly $1, waiting up to $2 seconds.
e2e_wait_window() {
    local name=$1 secs=${2:-10} id i
    for i in $(seq $((secs * 10))); do
        id=$(e2e_windows_named "$name" | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Succeeds once no window is titled exactly $1 (waiting up to $2 seconds).
e2e_wait_gone() {
    local name=$1 secs=${2:-10} i
    for i in $(seq $((secs * 10))); do
        [ -z "$(e2e_windows_named "$name")" ] && return 0
        sleep 0.1
    done
    return 1
}

# Runs "$@" every 0.2 s until it succeeds, for up to $1 seconds (not counting the time of a last try
# begun in time): how a script waits for what the program says or shows. Keep bounds generous: a
# machine with every core busy is slow, not wrong.
e2e_wait_for() {
    local end=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$end" ] || return 1
        sleep 0.2
    done
}

# Succeeds when window $1 is mapped and its picture holds at least $2 colours (default 16): the
# program has drawn into it, after the window manager placed it (a managed window becomes viewable
# only once placed).
e2e_window_drawn() {
    xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable" || return 1
    local colours
    colours=$(import -window "$1" png:- 2>/dev/null | convert png:- -format %k info: 2>/dev/null)
    [ -n "$colours" ] && [ "$colours" -ge "${2:-16}" ]
}

# Waits (up to $2 seconds, default 60) for window $1 to show a drawn picture: the launcher's logo,
# or the game's first frame (the game reads its controls from then on).
e2e_wait_drawn() {
    e2e_wait_for "${2:-60}" e2e_window_drawn "$1"
}

# Waits (up to $2 seconds, default 60) for process $1 to end.
e2e_wait_exit() {
    e2e_wait_for "${2:-60}" eval "! kill -0 $1 2>/dev/null"
}

# The state of window $1 has (yes) or lacks (no) _NET_WM_STATE_FULLSCREEN.
e2e_fullscreen_is() {
    if xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q FULLSCREEN; then [ "$2" = yes ]; else [ "$2" = no ]; fi
}

# Geometry of a window: sets WX WY WW WH.
e2e_geometry() {
    local info
    info=$(xwininfo -id "$1")
    WX=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    WY=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    WW=$(echo "$info" | sed -n 's/.*Width: *//p')
    WH=$(echo "$info" | sed -n 's/.*Height: *//p')
}

# Where the launcher's 320 x 240 picture (its client area) lies in its window (it is scaled by a
# whole number and centred when the window manager makes the window bigger): sets LX LY LS.
e2e_launcher_layout() {
    e2e_geometry "$1"
    local sx=$((WW / 320)) sy=$((WH / 240))
    LS=$((sx < sy ? sx : sy)); [ "$LS" -lt 1 ] && LS=1
    LX=$((WX + (WW - 320 * LS) / 2)); LY=$((WY + (WH - 240 * LS) / 2))
}

# Starts the game $1 in folder $2 with the arguments after them (stdout.txt and stderr.txt in $out)
# and waits for its launcher's picture: sets game and launcher, or calls the script's fail.
e2e_start_program() {
    local program=$1 folder=$2
    shift 2
    (cd "$folder" && exec "$program" "$@") >"$out/stdout.txt" 2>"$out/stderr.txt" &
    game=$!
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
    e2e_wait_drawn "$launcher" || fail "the launcher showed no picture"
}

# Clicks Start on the launcher and waits for the game's first frame: sets view, or calls fail.
e2e_click_start() {
    e2e_click_launcher "$launcher" 166 155
    view=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window${1:+ ($1)}"
    e2e_wait_drawn "$view" || fail "the game window showed no game${1:+ ($1)}"
}

# Clicks the point (x, y) of the launcher's picture.
e2e_click_launcher() {
    local id=$1 x=$2 y=$3
    e2e_launcher_layout "$id"
    xdotool mousemove $((LX + x * LS)) $((LY + y * LS)) sleep 0.2 click 1
}

e2e_screenshot() {
    import -window root "$1" 2>/dev/null
}

# The words window $1 shows, read by OCR from its picture scaled up (boxes the system draws in small
# bitmap fonts, SDL's or Wine's, whose words no X property holds): one line of text per line seen.
# One thread: tesseract's own threads crawl on a machine whose every core is busy.
e2e_window_text() {
    import -window "$1" png:- 2>/dev/null | convert png:- -colorspace Gray -resize 300% png:- 2>/dev/null |
        OMP_THREAD_LIMIT=1 tesseract stdin stdout 2>/dev/null
}

# Writes the one file the program needs before its first window, PARALAYR.GFX (a 16-byte header
# and a 256 x 256 picture), into folder $1: enough for the launcher while no data set exists.
e2e_write_warp_fixture() {
    { printf '\x00\x01\x00\x00\x00\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00'
      head -c 65536 /dev/zero | tr '\0' '\100'; } >"$1/PARALAYR.GFX"
}

# Plays the focused game window for about $1 seconds: walks a loop with every direction, fires in
# bursts, switches weapons now and then. The last 3 seconds hold no key, so that the shots still
# flying have hit or gone and the score stands still.
e2e_play_for() {
    local secs=$1 end key
    end=$(($(date +%s) + secs - 3))
    local keys=(Right Up Left Down Right Down Left Up)
    local n=0
    while [ "$(date +%s)" -lt "$end" ]; do
        key=${keys[$((n % ${#keys[@]}))]}
        xdotool keydown "$key" sleep 0.15 keydown Control sleep 0.05 keyup Control sleep 0.1 \
            keydown Control sleep 0.05 keyup Control sleep 0.1 keydown Control sleep 0.05 keyup Control \
            sleep 0.1 keyup "$key"
        [ $((n % 5)) -eq 4 ] && xdotool key Shift
        n=$((n + 1))
    done
    sleep 3
}
