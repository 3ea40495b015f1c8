# Sourced by the end-to-end tests: a private X server with a window manager, and helpers to find,
# click and photograph the game's windows.
E2E_PIDS=()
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
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    E2E_PIDS=()
}

e2e_cleanup() {
    e2e_stop_x
    case "$XDG_CONFIG_HOME" in /tmp/vx-e2e-config.*) rm -rf "$XDG_CONFIG_HOME" ;; esac
    case "$XDG_STATE_HOME" in /tmp/vx-e2e-state.*) rm -rf "$XDG_STATE_HOME" ;; esac
}

# Starts Xvfb and a window manager on a free display and exports DISPLAY. E2E_SCREEN sets the
# screen's size (default 1024x768), E2E_WM the manager: matchbox (the default), which gives every
# window the whole screen, or openbox, which keeps the sizes windows ask for.
e2e_start_x() {
    local n
    for n in $(seq 91 140); do
        [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || break
    done
    Xvfb :$n -screen 0 "${E2E_SCREEN:-1024x768}x24" -nolisten tcp >/dev/null 2>&1 &
    E2E_PIDS+=($!)
    export DISPLAY=:$n
    local i
    for i in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    case ${E2E_WM:-matchbox} in
    openbox) openbox >/dev/null 2>&1 & ;;
    *) matchbox-window-manager -use_titlebar yes >/dev/null 2>&1 & ;;
    esac
    E2E_PIDS+=($!)
    for i in $(seq 30); do [ -n "$(wmctrl -m 2>/dev/null)" ] && break; sleep 0.1; done
    sleep 0.5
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

# Clicks the point (x, y) of the launcher's picture.
e2e_click_launcher() {
    local id=$1 x=$2 y=$3
    e2e_launcher_layout "$id"
    xdotool mousemove $((LX + x * LS)) $((LY + y * LS)) sleep 0.2 click 1
}

e2e_screenshot() {
    import -window root "$1" 2>/dev/null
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
