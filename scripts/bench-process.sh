#!/usr/bin/env bash
# Whole-process figures of the real program under Xvfb (E2E_SCREEN, default 1024x768) and matchbox:
# start to the launcher shown (mapped), launcher RSS, Start to the game window shown, then the running
# game in three parts: standing still for 4 s (stand_*), a walk that scrolls the view for its whole
# length (scroll_*: left along the landing deck, the camera following every frame), and a loop through
# every direction (loop_*). Each part gives the CPU % of the process and of the X server, and
# main-thread and X-server CPU per frame; CPU is read from /proc/PID/schedstat (nanoseconds), frames
# per part are the frames the game handed over during the part (from the seconds VEXMIRE_PRESENT_STATS
# prints, each second's frames shared out by how much of it the part covers). Then RSS, frames per second and the game's own main-thread CPU per frame over the whole
# game (from VEXMIRE_PRESENT_STATS), and whether a GL driver is loaded. Each figure is the median of
# the runs. Usage:
#   bench-process.sh BUILD DATA [RUNS] [COLUMN...]
# A column is a renderer (auto, sdl or gl; default: sdl gl), or LABEL=BINARY:RENDERER[:SCALE] to put
# another build or scale mode beside this one, or LABEL=plain:DRIVER for bench_plain_port (a plain SDL
# port presenting the recorded game's frames through SDL_Renderer, DRIVER as SDL_RENDER_DRIVER names
# it: opengl, software; after a column of the game, whose first run records the game it plays); the
# runs of all columns take turns, so that noise falls on each alike.
# The first scripted run is recorded; each path then plays it back with --timedemo, unpaced (vsync
# off): frames per second, CPU per frame of the whole process and its peak RSS; and so the kept
# replays tests/golden/walk.vxr (a seventh of the picture drawn again a frame) and scroll.vxr (the
# view scrolling nearly every frame) as timedemo_walk_* and timedemo_scroll_*.
# Before them, bench_gl_floor's medians: what the GL path's steps cost on this X server's GL.
# BENCH_BIN runs another build of the program (BENCH_PLAIN=1: one without the present options);
# BENCH_WAYLAND=1 runs it all on native Wayland instead (weston with pixman inside the Xvfb, the game
# with no X display; the compositor's CPU in place of the X server's, the launcher's figures left out).
# BENCH_SCALE (default integer) the scale mode of columns that name none; BENCH_CPU the cores it is
# pinned to (default: the last three, so that the game's threads do not wait on each other);
# BENCH_PARTS_ONLY=1 the game's parts only (no GL floor, no timedemos).
# At the end, the goals of every window-surface column: main-thread CPU per frame while scrolling at
# most 4.5 (sharp) or 2.6 (whole number) times a memcpy of the output the frame writes, standing at
# most 1 time, the memcpy timed on the game's first core in this run; MISSED beside each goal
# missed, and exit code 1 when any is.
set -u
build=$1; data=$2; runs=${3:-3}; shift 3 2>/dev/null || shift $#
columns=("$@"); [ ${#columns[@]} -eq 0 ] && columns=(sdl gl)
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
[ -f "$data/VXDATA.GWP" ] || { echo "bench-process: could not run: no data set in $data (make data makes it)"; exit 1; }
command -v Xvfb >/dev/null || { echo "bench-process: could not run: no Xvfb (scripts/deps.sh test installs it)"; exit 1; }
out=$(mktemp -d)
wayland=${BENCH_WAYLAND:-}
if [ -n "$wayland" ]; then
    # shellcheck source=e2e-wayland.sh
    source "$root/scripts/e2e-wayland.sh"
fi
trap 'e2e_cleanup; [ -n "$wayland" ] && e2e_wl_cleanup; [ -n "${BENCH_KEEP:-}" ] || rm -rf "$out"' EXIT
cp "$data/VXDATA.GWP" "$out/"
builddir=$(cd "$build" && pwd)
bin=${BENCH_BIN:-$builddir/vexmire}
labels=()
declare -A col_bin col_renderer col_scale
for c in "${columns[@]}"; do
    case "$c" in
    *=*:*) label=${c%%=*}; IFS=: read -r col_bin[$label] col_renderer[$label] col_scale[$label] <<<"${c#*=}" ;;
    *) label=$c; col_bin[$label]=$bin; col_renderer[$label]=$c ;;
    esac
    labels+=("$label")
done
cpu=${BENCH_CPU:-$(( $(nproc) > 3 ? $(nproc) - 3 : 0 ))-$(( $(nproc) - 1 ))}
e2e_screen_w() { local s=${E2E_SCREEN:-1024x768}; echo "${s%x*}"; }
e2e_screen_h() { local s=${E2E_SCREEN:-1024x768}; echo "${s#*x}"; }
[ -n "$wayland" ] && E2E_WM=none   # weston's window is the whole screen, undecorated
e2e_start_x
xserver=${E2E_PIDS[0]}   # e2e_start_x starts the X server first
if [ -n "$wayland" ]; then
    e2e_start_weston
    xserver=${E2E_PIDS[-1]}   # the compositor's CPU is what the X server's is on X11
    # (Inside the screen: weston's pictures leave the pointer out, and one at an edge would keep a
    # full-screen window from covering them edge to edge.)
    park() { e2e_wl_move_pointer "$(($(e2e_screen_w) / 2))" 40 >/dev/null; }
    park
    e2e_wl_screenshot "$out/desktop.png"
fi
# The program on this run's display: under X11, or as a client of our weston only.
run_game() { if [ -n "$wayland" ]; then e2e_wl_exec "$@"; else exec "$@"; fi; }
BENCH_LAUNCHER_PICTURE=${BENCH_LAUNCHER_PICTURE:-320x240}

now_ms() { date +%s%3N; }
# (0 for a process that has ended: the plain port ends with its replay.)
rss_kb() { local v; v=$(awk '/^VmRSS/ { print $2 }' "/proc/$1/status" 2>/dev/null); echo "${v:-0}"; }
# Nanoseconds on a CPU: of process $1's thread $2 (default: all its threads; a thread that ended is
# no longer counted, and the game's threads live as long as the game).
cpu_ns() {
    local f
    if [ -n "${2:-}" ]; then f=(/proc/"$1"/task/"$2"/schedstat); else f=(/proc/"$1"/task/*/schedstat); fi
    cat "${f[@]}" 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'
}
# Waits for a window titled exactly $1 to be shown (mapped and viewable) while process $2 lives.
wait_shown() {
    local id=""
    while [ -z "$id" ] && kill -0 "$2" 2>/dev/null; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    done
}
# The CPU of the game (all threads and its main thread) and of the X server from now on: a part of
# the run begins.
part_begin() { p_game=$(cpu_ns "$pid"); p_main=$(cpu_ns "$pid" "$pid"); p_x=$(cpu_ns "$xserver"); p_ms=$(now_ms); }
# ... and ends: its figures, written as "part NAME ms game_ns main_ns x_ns start_ms" until its frames
# are known.
part_end() {
    echo "part $1 $(($(now_ms) - p_ms)) $(($(cpu_ns "$pid") - p_game)) $(($(cpu_ns "$pid" "$pid") - p_main)) $(($(cpu_ns "$xserver") - p_x)) $p_ms" \
        >>"$out/parts"
}
gl_loaded() { grep -qE 'libGL|libEGL|gallium|swrast|dri' "/proc/$1/maps" && echo yes || echo no; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }

# The plain port playing the recorded game, measured as the game is.
plain_run() {
    local label=$1 t1 pid
    [ -f "$out/bench.vxr" ] || { echo "bench-process: $label waits for a recorded game" >&2; return; }
    [ -n "$wayland" ] && park
    t1=$(now_ms)
    (cd "$out" && SDL_RENDER_DRIVER=${col_renderer[$label]} run_game taskset -c "$cpu" "$builddir/bench_plain_port" \
        "$out/bench.vxr" "$out") 2>"$out/stderr.txt" &
    pid=$!
    if [ -n "$wayland" ]; then
        e2e_wl_wait_window "$(e2e_screen_w)" "$(e2e_screen_h)" 30 "$out/desktop.png" "$out/plain.png" ||
            echo "bench-process: no plain port on Wayland" >&2
    else
        wait_shown 'plain port' $pid
    fi
    echo "start_to_game_window_ms $(($(now_ms) - t1))" >>"$out/$label"
    game_parts "$label" "$pid" "$t1"
}

one_run() {
    [ "${col_bin[$1]}" = plain ] && { plain_run "$1"; return; }
    local label=$1 renderer=${col_renderer[$1]} bin=${col_bin[$1]} scale=${col_scale[$1]:-${BENCH_SCALE:-integer}} t0 t1 t2 pid
    t0=$(now_ms)
    local args=(--renderer "$renderer" --scale-mode "$scale")
    [ -f "$out/bench.vxr" ] || args+=(--record "$out/bench.vxr")
    [ -n "${BENCH_PLAIN:-}" ] && args=()
    (cd "$out" && XDG_CONFIG_HOME=$out VEXMIRE_PRESENT_STATS=1 run_game taskset -c "$cpu" "$bin" "${args[@]}") \
        2>"$out/stderr.txt" &
    pid=$!
    if [ -n "$wayland" ]; then
        park   # where the desktop's picture has it, so that only the launcher differs
        e2e_wl_wait_window 320 240 30 "$out/desktop.png" "$out/launcher.png" || echo "bench-process: no launcher on Wayland" >&2
        t1=$(now_ms)
        e2e_wl_click $((DX + 166)) $((DY + 155)) || echo "bench-process: weston did not take the pointer to Start" >&2
        e2e_wl_wait_window "$(e2e_screen_w)" "$(e2e_screen_h)" 30 "$out/launcher.png" "$out/game.png" ||
            echo "bench-process: no game on Wayland" >&2
        echo "start_to_game_window_ms $(($(now_ms) - t1))" >>"$out/$label"
        game_parts "$label" "$pid" "$t1"
        return
    fi
    wait_shown 'Vexmire - Early Preview' $pid
    t1=$(now_ms)
    sleep 1
    echo "launcher_ms $((t1 - t0))" >>"$out/$label"
    echo "launcher_rss_mb $(( $(rss_kb $pid) / 1024 ))" >>"$out/$label"
    echo "launcher_gl $(gl_loaded $pid)" >>"$out/$label"
    e2e_geometry "$(e2e_wait_window 'Vexmire - Early Preview' 5)"
    # The launcher's picture, scaled by a whole number and centred (BENCH_LAUNCHER_PICTURE for
    # builds whose launcher had another size).
    local pw=${BENCH_LAUNCHER_PICTURE%x*} ph=${BENCH_LAUNCHER_PICTURE#*x}
    local sx=$((WW / pw)) sy=$((WH / ph))
    LS=$((sx < sy ? sx : sy)); [ "$LS" -lt 1 ] && LS=1
    LX=$((WX + (WW - pw * LS) / 2)); LY=$((WY + (WH - ph * LS) / 2))
    t1=$(now_ms)
    xdotool mousemove $((LX + 166 * LS)) $((LY + 155 * LS)) click 1
    wait_shown 'VX Game Window' $pid
    t2=$(now_ms)
    echo "start_to_game_window_ms $((t2 - t1))" >>"$out/$label"
    game_parts "$label" "$pid" "$t1"
}

# The running game's parts, its end and its figures: label, the game's process, when Start was pressed.
game_parts() {
    local label=$1 pid=$2 t1=$3
    sleep 2
    : >"$out/parts"
    part_begin; sleep 4; part_end stand
    # Left along the landing deck from the start: after the first second the camera follows the
    # robot every frame until the deck's left end, so the part measured scrolls all along.
    xdotool keydown Left sleep 1
    part_begin; sleep 4; part_end scroll
    xdotool keyup Left
    # Then round a loop through every direction, which scrolls part of the way.
    part_begin
    xdotool keydown Up sleep 2 keyup Up keydown Right sleep 1.5 keyup Right keydown Down sleep 2 keyup Down \
        keydown Left sleep 1.5 keyup Left
    part_end loop
    echo "game_rss_mb $(( $(rss_kb $pid) / 1024 ))" >>"$out/$label"
    echo "game_gl $(gl_loaded $pid)" >>"$out/$label"
    xdotool key Escape
    sleep 1
    echo "after_game_rss_mb $(( $(rss_kb $pid) / 1024 ))" >>"$out/$label"
    echo "after_game_gl $(gl_loaded $pid)" >>"$out/$label"
    kill $pid 2>/dev/null; wait $pid 2>/dev/null
    sed -n 's/.*present: \([0-9]*\) frames in \([0-9.]*\) s (\([0-9.]*\) fps), main thread \([0-9.]*\) ms.*/fps \3\nmain_ms_per_frame \4/p' \
        "$out/stderr.txt" >>"$out/$label"
    sed -n '/present: /s/.*, \([0-9.]*\) % of the picture drawn again.*/redrawn_percent \1/p' "$out/stderr.txt" >>"$out/$label"
    # Each part's figures against the frames handed over in it.
    sed -n 's/.*present second: to \([0-9]*\) ms, \([0-9]*\) frames in \([0-9.]*\) s.*/second \1 \2 \3/p' \
        "$out/stderr.txt" >>"$out/parts"
    # (A build that prints no seconds: the part's length at its whole run's frame rate.)
    local fps
    fps=$(awk '$1 == "fps" { v = $2 } END { print v + 0 }' "$out/$label")
    awk -v fps="$fps" '$1 == "second" { n++; end[n] = $2; frames[n] = $3; len[n] = $4 * 1000 }
         $1 == "part" && $3 > 0 { parts[++m] = $0 }
         END {
             for (j = 1; j <= m; ++j) {
                 split(parts[j], p, " "); from = p[7]; to = p[7] + p[3]; f = 0
                 for (i = 1; i <= n; ++i) {
                     s0 = end[i] - len[i]; s1 = end[i]
                     lo = s0 > from ? s0 : from; hi = s1 < to ? s1 : to
                     if (hi > lo && len[i] > 0) f += frames[i] * (hi - lo) / len[i]
                 }
                 if (n == 0) f = p[3] / 1000 * fps
                 printf "%s_cpu_percent %.1f\n%s_x_cpu_percent %.1f\n", p[2], p[4] / p[3] / 1e4, p[2], p[6] / p[3] / 1e4
                 if (f > 0) printf "%s_frames %.0f\n%s_main_ms_per_frame %.3f\n%s_game_ms_per_frame %.3f\n%s_x_ms_per_frame %.3f\n",
                                   p[2], f, p[2], p[5] / 1e6 / f, p[2], p[4] / 1e6 / f, p[2], p[6] / 1e6 / f
             }
         }' "$out/parts" >>"$out/$label"
    local first
    first=$(sed -n 's/.*first frame at \([0-9]*\) ms.*/\1/p' "$out/stderr.txt")
    [ -n "$first" ] && echo "start_to_first_frame_ms $((first - t1))" >>"$out/$label"
}

# A recorded game played back as fast as each path hands frames over: label, replay (default the
# recorded run), the figures' prefix (default timedemo).
timedemo_run() {
    [ "${col_bin[$1]}" = plain ] && return
    local label=$1 replay=${2:-$out/bench.vxr} prefix=${3:-timedemo} renderer=${col_renderer[$1]} bin=${col_bin[$1]}
    local scale=${col_scale[$1]:-${BENCH_SCALE:-integer}} line
    printf '[video]\nvsync = off\n' >"$out/unpaced.ini"
    line=$(cd "$out" && XDG_CONFIG_HOME=$out VEXMIRE_PRESENT_STATS=1 run_game /usr/bin/time -f 'time %e %U %S %M' taskset -c "$cpu" "$bin" \
        --config "$out/unpaced.ini" --renderer "$renderer" --scale-mode "$scale" \
        --timedemo "$replay" 2>&1 | grep -E '^(timedemo:|time |vexmire: present:)' | tr '\n' ' ')
    [ -n "${BENCH_DEBUG:-}" ] && echo "timedemo $renderer: $line" >&2
    echo "$line" | awk -v p="$prefix" '{ for (i = 1; i <= NF; ++i) { if ($i == "frames," || ($i == "frames" && $(i + 1) == "handed")) f = $(i - 1); if ($i == "frames" && $(i + 1) == "per") fps = $(i - 1) }
                         if (match($0, /time [0-9.]+ [0-9.]+ [0-9.]+ [0-9]+/)) { split(substr($0, RSTART, RLENGTH), t, " ")
                             cpu = (t[3] + t[4]) * 1000; rss = t[5] / 1024 }
                         if (match($0, /main thread [0-9.]+ ms/)) { split(substr($0, RSTART, RLENGTH), m, " "); printf "%s_main_ms_per_frame %s\n", p, m[3] }
                         if (match($0, /[0-9.]+ % of the picture/)) { split(substr($0, RSTART, RLENGTH), d, " "); printf "%s_redrawn_percent %s\n", p, d[1] }
                         if (f > 0) printf "%s_fps %s\n%s_cpu_ms_per_frame %.3f\n%s_peak_rss_mb %d\n", p, fps, p, cpu / f, p, rss }' \
        >>"$out/$label"
}

# What the GL steps cost on this X server's GL, pinned like the game: the floor under the GL path.
# (Not before weston: SDL leaves the X keyboard focus on no window when its window goes, and weston
# would get no keys.)
if [ -x "$build/bench_gl_floor" ] && [ -z "${BENCH_PLAIN:-}${BENCH_PARTS_ONLY:-}" ] && [ -z "$wayland" ]; then
    taskset -c "$cpu" "$build/bench_gl_floor" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
        2>/dev/null | grep -E '^GL renderer|_median'
fi
for r in $(seq "$runs"); do
    for label in "${labels[@]}"; do one_run "$label"; done
done
if [ -z "${BENCH_PLAIN:-}${BENCH_PARTS_ONLY:-}" ] && [ -f "$out/bench.vxr" ]; then
    for r in $(seq "$runs"); do
        for label in "${labels[@]}"; do
            timedemo_run "$label"
            for kept in walk scroll; do
                [ -f "$root/tests/golden/$kept.vxr" ] && timedemo_run "$label" "$root/tests/golden/$kept.vxr" "timedemo_$kept"
            done
        done
    done
fi
# Columns wide enough for their labels.
width=12; for label in "${labels[@]}"; do [ $((${#label} + 2)) -gt $width ] && width=$((${#label} + 2)); done
printf '%-34s' "whole process, median of $runs"; for label in "${labels[@]}"; do printf '%*s' $width "$label"; done; echo
parts=$(for p in stand scroll loop; do printf '%s ' ${p}_frames ${p}_cpu_percent ${p}_x_cpu_percent ${p}_main_ms_per_frame ${p}_game_ms_per_frame ${p}_x_ms_per_frame; done)
for key in launcher_ms launcher_rss_mb launcher_gl start_to_game_window_ms start_to_first_frame_ms $parts fps main_ms_per_frame redrawn_percent \
           game_rss_mb game_gl after_game_rss_mb after_game_gl \
           $(for t in timedemo timedemo_walk timedemo_scroll; do
                 printf '%s ' ${t}_fps ${t}_cpu_ms_per_frame ${t}_main_ms_per_frame ${t}_redrawn_percent ${t}_peak_rss_mb
             done); do
    printf '%-34s' "$key"
    for label in "${labels[@]}"; do
        v=$(awk -v k=$key '$1 == k { print $2 }' "$out/$label" | median)
        printf '%*s' $width "$v"
    done
    echo
done

# The goals, against a memcpy of each column's output timed now on the game's first core.
screen=${E2E_SCREEN:-1024x768}; sw=${screen%x*}; sh=${screen#*x}
memcpy_ms() {
    taskset -c "${cpu%%[-,]*}" "$build/bench_frame" --benchmark_filter="^BM_MemcpyOutput/$1/$2\$" \
        --benchmark_repetitions=9 --benchmark_report_aggregates_only=true 2>/dev/null |
        awk '/_median/ { v = $2; u = $3 } END { if (u == "ns") v /= 1000; if (u == "ms") v *= 1000; printf "%.4f", v / 1000 }'
}
missed=0
declare -A copies
goal_line() {   # label, what, ms per frame, memcpy ms, output, goal
    local ratio verdict
    ratio=$(awk -v a="$3" -v b="$4" 'BEGIN { if (b > 0 && a != "-") printf "%.2f", a / b; else print "-" }')
    verdict=$(awk -v r="$ratio" -v g="$6" 'BEGIN { print (r != "-" && r <= g) ? "ok" : "MISSED" }')
    [ "$verdict" = MISSED ] && missed=$((missed + 1))
    printf 'goal: %s, %s: main thread %s ms per frame = %s x memcpy of %s (%s ms)  (goal <= %s) %s\n' \
        "$1" "$2" "$3" "$ratio" "$5" "$4" "$6" "$verdict"
}
if [ -x "$build/bench_frame" ]; then
    for label in "${labels[@]}"; do
        [ "${col_renderer[$label]}" = gl ] || [ "${col_bin[$label]}" = plain ] && continue
        scale=${col_scale[$label]:-${BENCH_SCALE:-integer}}
        case "$scale" in
        sharp) oh=$sh; ow=$((sh * 4 / 3)); [ "$ow" -gt "$sw" ] && { ow=$sw; oh=$((sw * 3 / 4)); }; goal=4.5 ;;
        integer) k=$((sw / 640 < sh / 480 ? sw / 640 : sh / 480)); [ "$k" -lt 1 ] && k=1; ow=$((640 * k)); oh=$((480 * k)); goal=2.6 ;;
        *) continue ;;
        esac
        # Once per size, so that columns of one size share one yardstick.
        [ -n "${copies[${ow}x$oh]:-}" ] || copies[${ow}x$oh]=$(memcpy_ms "$ow" "$oh")
        copy=${copies[${ow}x$oh]}
        for part in scroll stand; do
            v=$(awk -v k=${part}_main_ms_per_frame '$1 == k { print $2 }' "$out/$label" | median)
            what="$scale, scrolling"; g=$goal
            [ "$part" = stand ] && { what="$scale, standing"; g=1; }
            goal_line "$label" "$what" "$v" "$copy" "$ow x $oh" "$g"
        done
    done
fi
# Against the plain port: the whole process while scrolling (the game's CPU and the X server's or
# compositor's, per frame) below the plain port's.
for plain in "${labels[@]}"; do
    [ "${col_bin[$plain]}" = plain ] || continue
    whole_ms() {
        local g x
        g=$(awk -v k=scroll_game_ms_per_frame '$1 == k { print $2 }' "$out/$1" | median)
        x=$(awk -v k=scroll_x_ms_per_frame '$1 == k { print $2 }' "$out/$1" | median)
        awk -v g="$g" -v x="$x" 'BEGIN { if (g == "-" || x == "-") print "-"; else printf "%.3f", g + x }'
    }
    p=$(whole_ms "$plain")
    for label in "${labels[@]}"; do
        [ "${col_bin[$label]}" = plain ] && continue
        v=$(whole_ms "$label")
        ratio=$(awk -v a="$v" -v b="$p" 'BEGIN { if (b > 0 && a != "-" && b != "-") printf "%.2f", a / b; else print "-" }')
        verdict=$(awk -v r="$ratio" 'BEGIN { print (r != "-" && r <= 1) ? "ok" : "MISSED" }')
        [ "$verdict" = MISSED ] && missed=$((missed + 1))
        printf 'goal: %s, scrolling: whole process %s ms per frame = %s x the plain port %s (%s ms)  (goal <= 1) %s\n' \
            "$label" "$v" "$ratio" "$plain" "$p" "$verdict"
    done
done
uptime | sed 's/.*load average/load average/'
[ "$missed" -eq 0 ] || { echo "bench-process: $missed goals MISSED"; exit 1; }
