#!/usr/bin/env bash
# The page's main thread per frame beside the desktop game's at the same size, in one run: for each
# size (default 640x480 and 1440x1080), RUNS rounds in turn of the page in headless Chromium with a view of that
# size (scripts/bench-web.py --frames) and the desktop game full-screen in an Xvfb of that size, X11
# window surface (scripts/bench-process.sh, one run), both with the default scale mode and pinned to
# the same cores (BENCH_CPU, default the last three); both stand 4 s and then walk left along the
# landing deck, the view scrolling every frame. The medians of the rounds, the load average, and a
# goal per part: the page at most 1.5 times the desktop, MISSED beside a goal missed and exit code 1
# when any is.
# Usage: bench-page.sh BUILD DATA WEB [RUNS] [SIZE...]
set -u
build=$1; data=$2; web=$3; runs=${4:-3}; shift 4 2>/dev/null || shift $#
sizes=("$@"); [ ${#sizes[@]} -eq 0 ] && sizes=(640x480 1440x1080)
root=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$web/index.html" ] || { echo "bench-page: could not run: no page in $web (make web builds it)"; exit 1; }
[ -f "$data/VXDATA.GWP" ] || { echo "bench-page: could not run: no data set in $data (make data makes it)"; exit 1; }
builddir=$(cd "$build" && pwd)
cpu=${BENCH_CPU:-$(( $(nproc) > 3 ? $(nproc) - 3 : 0 ))-$(( $(nproc) - 1 ))}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }
missed=0
for size in "${sizes[@]}"; do
    : >"$out/page"; : >"$out/desktop"
    for _ in $(seq "$runs"); do
        taskset -c "$cpu" "$root/scripts/bench-web.py" "$build" "$web" 1 --frames "$size" 2>>"$out/page.err" |
            tee -a "$out/page.log" | awk '$1 == "page_frames" { for (i = 2; i < NF; i += 2) print $i, $(i + 1) }' >>"$out/page"
        E2E_SCREEN=$size BENCH_CPU=$cpu BENCH_PARTS_ONLY=1 "$root/scripts/bench-process.sh" "$build" "$data" 1 \
            "desktop=$builddir/vexmire:sdl:auto" 2>>"$out/desktop.err" | tee -a "$out/desktop.log" |
            awk '$1 ~ /^(stand|scroll)_main_ms_per_frame$/ { print $1, $2 }' >>"$out/desktop"
    done
    canvas=$(awk '$1 == "canvas" { print $2 }' "$out/page" | sort -u | tr '\n' ' ')
    printf 'page beside desktop at %s (page canvas %s), main thread ms per frame, median of %s\n' "$size" "${canvas% }" "$runs"
    for part in stand scroll; do
        for key in ${part}_frame_ms_per_frame ${part}_put_ms_per_frame; do
            printf '  %-26s page %8s   (of its main thread: %s)\n' "$key" "$(awk -v k="$key" '$1 == k { print $2 }' "$out/page" | median)" \
                "$([ "$key" = ${part}_put_ms_per_frame ] && echo putImageData || echo "the game's frame, putImageData in it")"
        done
        key=${part}_main_ms_per_frame
        p=$(awk -v k=$key '$1 == k { print $2 }' "$out/page" | median)
        d=$(awk -v k=$key '$1 == k { print $2 }' "$out/desktop" | median)
        printf '  %-26s page %8s   desktop %8s   (rounds: page %s; desktop %s)\n' "$key" "$p" "$d" \
            "$(awk -v k=$key '$1 == k { printf "%s ", $2 }' "$out/page")" "$(awk -v k=$key '$1 == k { printf "%s ", $2 }' "$out/desktop")"
        ratio=$(awk -v a="$p" -v b="$d" 'BEGIN { if (b > 0 && a != "-" && b != "-") printf "%.2f", a / b; else print "-" }')
        verdict=$(awk -v r="$ratio" 'BEGIN { print (r != "-" && r <= 1.5) ? "ok" : "MISSED" }')
        [ "$verdict" = MISSED ] && missed=$((missed + 1))
        what=standing; [ "$part" = scroll ] && what=scrolling
        printf 'goal: page %s, %s: main thread %s ms per frame = %s x the desktop X11 window surface (%s ms)  (goal <= 1.5) %s\n' \
            "$size" "$what" "$p" "$ratio" "$d" "$verdict"
    done
done
uptime | sed 's/.*load average/load average/'
[ "$missed" -eq 0 ] || { echo "bench-page: $missed goals MISSED"; exit 1; }
