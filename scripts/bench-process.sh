#!/usr/bin/env bash
# Whole-process figures of the real program under Xvfb (1024 x 768) and matchbox: start to launcher,
# launcher RSS, Start to game window, then a few seconds of the running game: CPU % of the process,
# RSS, frames per second and main-thread CPU per frame (from VEXMIRE_PRESENT_STATS), and whether a
# GL driver is loaded. The game stands still for 4 s (game_cpu_percent), then the robot walks for 7 s
# far enough to scroll the view (walk_cpu_percent). Each figure is the median of the runs. Usage:
#   bench-process.sh BUILD DATA [RUNS] [COLUMN...]
# A column is a renderer (auto, sdl or gl; default: sdl gl), or LABEL=BINARY:RENDERER to put another
# build beside this one; the runs of all columns take turns, so that noise falls on each alike.
# The first scripted run (standing, then played) is recorded; each path then plays it back with
# --timedemo, unpaced (vsync off): frames per second, CPU per frame of the whole process and its peak RSS.
# Before them, bench_gl_floor's medians: what the GL path's steps cost on this X server's GL.
# BENCH_BIN runs another build of the program (BENCH_PLAIN=1: one without the present options);
# BENCH_SCALE (default integer) the scale mode; BENCH_CPU the cores it is pinned to (default: the last).
set -u
build=$1; data=$2; runs=${3:-3}; shift 3 2>/dev/null || shift $#
columns=("$@"); [ ${#columns[@]} -eq 0 ] && columns=(sdl gl)
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
[ -f "$data/VXDATA.GWP" ] || { echo "bench-process: no data set in $data"; exit 0; }
command -v Xvfb >/dev/null || { echo "bench-process: no Xvfb"; exit 0; }
out=$(mktemp -d)
trap 'e2e_cleanup; [ -n "${BENCH_KEEP:-}" ] || rm -rf "$out"' EXIT
cp "$data/VXDATA.GWP" "$out/"
bin=${BENCH_BIN:-$(cd "$build" && pwd)/vexmire}
labels=()
declare -A col_bin col_renderer
for c in "${columns[@]}"; do
    case "$c" in
    *=*:*) label=${c%%=*}; rest=${c#*=}; col_bin[$label]=${rest%:*}; col_renderer[$label]=${rest##*:} ;;
    *) label=$c; col_bin[$label]=$bin; col_renderer[$label]=$c ;;
    esac
    labels+=("$label")
done
cpu=${BENCH_CPU:-$(( $(nproc) - 1 ))}
e2e_start_x
hz=$(getconf CLK_TCK)
BENCH_LAUNCHER_PICTURE=${BENCH_LAUNCHER_PICTURE:-320x240}

now_ms() { date +%s%3N; }
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
gl_loaded() { grep -qE 'libGL|libEGL|gallium|swrast|dri' "/proc/$1/maps" && echo yes || echo no; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }

one_run() {
    local label=$1 renderer=${col_renderer[$1]} bin=${col_bin[$1]} t0 t1 t2 pid id s0 s1 c0 c1
    t0=$(now_ms)
    local args=(--renderer "$renderer" --scale-mode "${BENCH_SCALE:-integer}")
    [ -f "$out/bench.vxr" ] || args+=(--record "$out/bench.vxr")
    [ -n "${BENCH_PLAIN:-}" ] && args=()
    (cd "$out" && XDG_CONFIG_HOME=$out VEXMIRE_PRESENT_STATS=1 exec taskset -c "$cpu" "$bin" "${args[@]}") \
        2>"$out/stderr.txt" &
    pid=$!
    id=""
    while [ -z "$id" ] && kill -0 $pid 2>/dev/null; do id=$(xdotool search --name '^Vexmire - Early Preview$' 2>/dev/null | head -1); done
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
    id=""
    while [ -z "$id" ] && kill -0 $pid 2>/dev/null; do id=$(xdotool search --name '^VX Game Window$' 2>/dev/null | head -1); done
    t2=$(now_ms)
    echo "start_to_game_window_ms $((t2 - t1))" >>"$out/$label"
    sleep 2
    c0=$(ticks $pid); s0=$(now_ms)
    sleep 4
    c1=$(ticks $pid); s1=$(now_ms)
    echo "game_cpu_percent $(awk -v c=$((c1 - c0)) -v hz=$hz -v ms=$((s1 - s0)) 'BEGIN { printf "%.1f", c * 100000 / hz / ms }')" >>"$out/$label"
    # Then walked the long way round, so that the camera leaves its dead zone and the view scrolls:
    # every frame of that changes nearly everywhere.
    c0=$(ticks $pid); s0=$(now_ms)
    xdotool keydown Up sleep 2 keyup Up keydown Right sleep 1.5 keyup Right keydown Down sleep 2 keyup Down \
        keydown Left sleep 1.5 keyup Left
    c1=$(ticks $pid); s1=$(now_ms)
    echo "walk_cpu_percent $(awk -v c=$((c1 - c0)) -v hz=$hz -v ms=$((s1 - s0)) 'BEGIN { printf "%.1f", c * 100000 / hz / ms }')" >>"$out/$label"
    echo "game_rss_mb $(( $(rss_kb $pid) / 1024 ))" >>"$out/$label"
    echo "game_gl $(gl_loaded $pid)" >>"$out/$label"
    xdotool key Escape
    sleep 1
    echo "after_game_rss_mb $(( $(rss_kb $pid) / 1024 ))" >>"$out/$label"
    echo "after_game_gl $(gl_loaded $pid)" >>"$out/$label"
    kill $pid 2>/dev/null; wait $pid 2>/dev/null
    sed -n 's/.*present: \([0-9]*\) frames in \([0-9.]*\) s (\([0-9.]*\) fps), main thread \([0-9.]*\) ms.*/fps \3\nmain_ms_per_frame \4/p' \
        "$out/stderr.txt" >>"$out/$label"
    sed -n 's/.*, \([0-9.]*\) % of the picture drawn again.*/redrawn_percent \1/p' "$out/stderr.txt" >>"$out/$label"
    local first
    first=$(sed -n 's/.*first frame at \([0-9]*\) ms.*/\1/p' "$out/stderr.txt")
    [ -n "$first" ] && echo "start_to_first_frame_ms $((first - t1))" >>"$out/$label"
}

# The recorded game played back as fast as each path shows frames.
timedemo_run() {
    local label=$1 renderer=${col_renderer[$1]} bin=${col_bin[$1]} line
    printf '[video]\nvsync = off\n' >"$out/unpaced.ini"
    line=$(cd "$out" && XDG_CONFIG_HOME=$out VEXMIRE_PRESENT_STATS=1 /usr/bin/time -f 'time %e %U %S %M' taskset -c "$cpu" "$bin" \
        --config "$out/unpaced.ini" --renderer "$renderer" --scale-mode "${BENCH_SCALE:-integer}" \
        --timedemo "$out/bench.vxr" 2>&1 | grep -E '^(timedemo:|time |vexmire: present)' | tr '\n' ' ')
    [ -n "${BENCH_DEBUG:-}" ] && echo "timedemo $renderer: $line" >&2
    echo "$line" | awk '{ for (i = 1; i <= NF; ++i) { if ($i == "frames,") f = $(i - 1); if ($i == "frames" && $(i + 1) == "per") fps = $(i - 1) }
                         if (match($0, /time [0-9.]+ [0-9.]+ [0-9.]+ [0-9]+/)) { split(substr($0, RSTART, RLENGTH), t, " ")
                             cpu = (t[3] + t[4]) * 1000; rss = t[5] / 1024 }
                         if (match($0, /main thread [0-9.]+ ms/)) { split(substr($0, RSTART, RLENGTH), m, " "); printf "timedemo_main_ms_per_frame %s\n", m[3] }
                         if (match($0, /[0-9.]+ % of the picture/)) { split(substr($0, RSTART, RLENGTH), d, " "); printf "timedemo_redrawn_percent %s\n", d[1] }
                         if (f > 0) { printf "timedemo_fps %s\ntimedemo_cpu_ms_per_frame %.3f\ntimedemo_peak_rss_mb %d\n", fps, cpu / f, rss } }' \
        >>"$out/$label"
}

# What the GL steps cost on this X server's GL, pinned like the game: the floor under the GL path.
if [ -x "$build/bench_gl_floor" ] && [ -z "${BENCH_PLAIN:-}" ]; then
    taskset -c "$cpu" "$build/bench_gl_floor" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
        2>/dev/null | grep -E '^GL renderer|_median'
fi
for r in $(seq "$runs"); do
    for label in "${labels[@]}"; do one_run "$label"; done
done
if [ -z "${BENCH_PLAIN:-}" ] && [ -f "$out/bench.vxr" ]; then
    for r in $(seq "$runs"); do
        for label in "${labels[@]}"; do timedemo_run "$label"; done
    done
fi
printf '%-26s' "whole process, median of $runs"; for label in "${labels[@]}"; do printf '%12s' "$label"; done; echo
for key in launcher_ms launcher_rss_mb launcher_gl start_to_game_window_ms start_to_first_frame_ms game_cpu_percent walk_cpu_percent fps main_ms_per_frame redrawn_percent \
           game_rss_mb game_gl after_game_rss_mb after_game_gl timedemo_fps timedemo_cpu_ms_per_frame timedemo_main_ms_per_frame \
           timedemo_redrawn_percent timedemo_peak_rss_mb; do
    printf '%-26s' "$key"
    for label in "${labels[@]}"; do
        v=$(awk -v k=$key '$1 == k { print $2 }' "$out/$label" | median)
        printf '%12s' "$v"
    done
    echo
done
