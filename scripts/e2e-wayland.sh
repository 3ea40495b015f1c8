# Sourced by the Wayland end-to-end test after scripts/e2e-x11.sh: a weston compositor of our own in
# the private X server (its x11 backend, drawn by pixman, with no Xwayland), its screenshots, and
# finding a window in them. weston's headless backend is no use here: SDL's video start fails on it.
E2E_WL_DIRS=()

# Starts weston in a window filling the X server's screen and waits until its desktop is drawn.
# Sets E2E_WL_RUNTIME (the XDG_RUNTIME_DIR clients need) and E2E_WL_SOCKET. E2E_WL_SHELL=kiosk runs
# its kiosk shell instead (every window full screen, no desktop drawn: ready once it answers).
e2e_start_weston() {
    local size=${E2E_SCREEN:-1024x768}
    E2E_WL_RUNTIME=$(mktemp -d /tmp/vx-e2e-wl.XXXXXX) || e2e_x_fail "could not make a runtime folder for weston"
    chmod 700 "$E2E_WL_RUNTIME"
    E2E_WL_DIRS+=("$E2E_WL_RUNTIME")
    E2E_WL_SOCKET=vx-e2e
    # --debug: the screenshooter may take pictures; --idle-time=0: the screen never blanks.
    local shell=desktop-shell.so ready="'weston_desktop_shell'"
    [ "${E2E_WL_SHELL:-}" = kiosk ] && shell=kiosk-shell.so ready="'xdg_wm_base'"
    XDG_RUNTIME_DIR=$E2E_WL_RUNTIME weston --no-config --backend=x11-backend.so --shell="$shell" --use-pixman \
        --socket="$E2E_WL_SOCKET" --width="${size%x*}" --height="${size#*x}" --debug --idle-time=0 \
        >"$E2E_WL_RUNTIME/weston.log" 2>&1 &
    local weston=$!
    E2E_PIDS+=("$weston")
    local i
    for i in $(seq 600); do
        e2e_wl env weston-info 2>/dev/null | grep -q "$ready" && break
        kill -0 "$weston" 2>/dev/null || e2e_x_fail "weston ended at its start: $(tail -3 "$E2E_WL_RUNTIME/weston.log")"
        sleep 0.1
    done
    [ "$shell" = kiosk-shell.so ] && return 0
    # The desktop shell draws its background and panel some time after it announces itself: two
    # pictures alike in a row, and not black, say it has.
    local previous="" now
    for i in $(seq 300); do
        e2e_wl_screenshot "$E2E_WL_RUNTIME/ready.png" || { sleep 0.1; continue; }
        now=$(convert "$E2E_WL_RUNTIME/ready.png" -crop +0+40 +repage -format '%#' info: 2>/dev/null)
        if [ -n "$previous" ] && [ "$now" = "$previous" ] &&
            [ "$(convert "$E2E_WL_RUNTIME/ready.png" -format '%[fx:mean>0.05]' info:)" = 1 ]; then
            return 0
        fi
        previous=$now
        sleep 0.2
    done
    e2e_x_fail "weston's desktop was not drawn within a minute"
}

# Runs a command as a client of our weston only: no X display, Wayland's driver for SDL, and no
# window decorations (libdecor finds no plugin), so that a window's picture is all of the window.
# (exec e2e_wl_exec ... in a subshell makes the command the process the subshell was.)
e2e_wl() {
    env -u DISPLAY -u XAUTHORITY XDG_RUNTIME_DIR="$E2E_WL_RUNTIME" WAYLAND_DISPLAY="$E2E_WL_SOCKET" \
        SDL_VIDEODRIVER=wayland LIBDECOR_PLUGIN_DIR="$E2E_WL_RUNTIME/no-plugins" "$@"
}
e2e_wl_exec() {
    exec env -u DISPLAY -u XAUTHORITY XDG_RUNTIME_DIR="$E2E_WL_RUNTIME" WAYLAND_DISPLAY="$E2E_WL_SOCKET" \
        SDL_VIDEODRIVER=wayland LIBDECOR_PLUGIN_DIR="$E2E_WL_RUNTIME/no-plugins" "$@"
}

# The compositor's own picture of its output, to $1. Where the pointer was when it was taken (weston
# draws it into its pictures) goes beside it, in $1.pointer.
e2e_wl_screenshot() {
    local dir
    dir=$(mktemp -d "$E2E_WL_RUNTIME/shot.XXXXXX") || return 1
    (cd "$dir" && e2e_wl timeout 20 weston-screenshooter >/dev/null 2>&1)
    local shot
    shot=$(ls "$dir"/*.png 2>/dev/null | head -1)
    [ -n "$shot" ] && mv "$shot" "$1" && echo "${E2E_WL_POINTER:-0 0}" >"$1.pointer"
    local ok=$?
    rm -rf "$dir"
    return $ok
}

# Where picture $2 differs from picture $1, leaving out the top $3 rows (default 32: weston's panel,
# whose clock changes), the pointer where either picture has it and the box E2E_WL_MASK ("x y w h")
# if set: sets DX DY DW DH (DW=0: nowhere).
e2e_wl_difference() {
    local top=${3:-32} box masks=() x y w h
    for x in "$1" "$2"; do
        read -r x y <"$x.pointer" 2>/dev/null || continue
        masks+=(-draw "rectangle $((x - 2)),$((y - 2)) $((x + 24)),$((y + 30))")
    done
    if [ -n "${E2E_WL_MASK:-}" ]; then
        read -r x y w h <<<"$E2E_WL_MASK"
        masks+=(-draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))")
    fi
    box=$(convert \( "$1" -fill black "${masks[@]}" -crop +0+"$top" +repage \) \
        \( "$2" -fill black "${masks[@]}" -crop +0+"$top" +repage \) \
        -compose difference -composite -threshold 4% +repage -bordercolor black -border 1 -trim \
        -format '%X %Y %w %h' info: 2>/dev/null)
    # (The black frame keeps -trim from taking a difference that reaches the edges for a border.)
    read -r DX DY DW DH <<<"$box"
    DX=$((${DX#+} - 1)); DY=$((${DY#+} - 1 + top))
    # An empty difference trims to a 1 x 1 picture.
    [ "${DW:-1}" -le 1 ] && [ "${DH:-1}" -le 1 ] && DW=0 && DH=0
    return 0
}

# Waits up to $3 seconds for a window of exactly $1 x $2 pixels that is not in picture $4 (the
# desktop before it came); sets DX DY DW DH, and keeps the picture in $5. A size of the whole screen
# waits for a full-screen window, which covers the panel too.
e2e_wl_wait_window() {
    local w=$1 h=$2 secs=$3 before=$4 shot=$5 top=32 i
    [ "$h" -eq "$(convert "$before" -format '%h' info:)" ] && top=0
    for i in $(seq $((secs * 4))); do
        if e2e_wl_screenshot "$shot"; then
            e2e_wl_difference "$before" "$shot" "$top"
            [ "$DW" -eq "$w" ] && [ "$DH" -eq "$h" ] && return 0
        fi
        sleep 0.25
    done
    return 1
}

# Moves the pointer to ($1, $2) and waits (up to 30 s) until weston draws it there: the X server
# hands weston the motion on its own time, and a click sent before weston has it lands where the
# pointer was. (Not for a place where a full-screen game hides the pointer.)
e2e_wl_move_pointer() {
    local x=$1 y=$2 i before=$E2E_WL_RUNTIME/pointer-before.png now=$E2E_WL_RUNTIME/pointer-now.png
    e2e_wl_screenshot "$before" || return 1
    # weston's x11 backend moves its pointer by the X pointer's steps, from where it believes the
    # pointer is: through the top-left corner, where both stop, the two agree.
    xdotool mousemove 0 0 mousemove "$x" "$y"
    E2E_WL_POINTER="$x $y"
    for i in $(seq 120); do
        if e2e_wl_screenshot "$now"; then
            [ "$(convert \( "$before" -crop 12x12+"$x"+"$y" +repage \) \( "$now" -crop 12x12+"$x"+"$y" +repage \) \
                -compose difference -composite -format '%[fx:maxima>0.1]' info: 2>/dev/null)" = 1 ] && return 0
        fi
        sleep 0.25
    done
    return 1
}

# Clicks at ($1, $2) once weston has the pointer there.
e2e_wl_click() {
    e2e_wl_move_pointer "$1" "$2" || return 1
    xdotool click 1
}

e2e_wl_cleanup() {
    local dir
    for dir in "${E2E_WL_DIRS[@]}"; do
        case "$dir" in /tmp/vx-e2e-wl.*) rm -rf "$dir" ;; esac
    done
    E2E_WL_DIRS=()
}
