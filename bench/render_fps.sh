#!/usr/bin/env bash
# Frames per second of the game's scenes in a real window under Xvfb with Mesa's software
# renderer (llvmpipe, two threads unless LP_NUM_THREADS says otherwise), vsync off, each as a
# multiple of the floor's frame time: the floor (floor_bench) is the cheapest frame that covers
# the window, one flat full-screen quad and a swap through the game's own window and context,
# measured in the same round at the same size just before and just after the scenes (their
# mean). The scenes: the empty scene (no objects, no interface), the run waiting for the tap and
# played by the bot, the main menu and the market, at "Low" (quality 1) and "Ultra" (5), at
# 540x960 and 1080x1920; glxgears at the same size is an extra column. Rounds are interleaved
# (every size and build once a round), and each figure is the median over the rounds with the
# lowest and the highest. Beside the wall-clock ratio, "cpu ms" is the process's processor time
# a frame, which other programs on a shared machine move less (the floor's own is mostly spent
# in the X server, which copies the swapped picture, so it is no yardstick for it).
# Nothing here fails on a slow machine: it prints figures.
# Usage: bench/render_fps.sh [ROUNDS]   (default 3)
#   RENDER_FPS_SIZES="540x960 1080x1920" picks the sizes; RENDER_FPS_FILTER a benchmark regex;
#   RENDER_FPS_BEFORE=DIR also measures the render_bench of another build folder (a release
#   build of an earlier commit) in the same rounds, as "before"; RENDER_FPS_MIN_TIME the
#   seconds each case runs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
sizes=${RENDER_FPS_SIZES:-540x960 1080x1920}
filter=${RENDER_FPS_FILTER:-BM_(EmptyScene|RunSceneFrame|RunScenePlayed|MainMenuFrame|MarketFrame)/(1|5)/}
min_time=${RENDER_FPS_MIN_TIME:-2}
before=${RENDER_FPS_BEFORE:-}
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_AUDIODRIVER=dummy vblank_mode=0

if [ "${1:-}" != "--inside" ]; then
    command -v glxgears >/dev/null || {
        echo "glxgears is missing (apt-get install mesa-utils)" >&2
        exit 1
    }
    if [ -n "$before" ] && [ ! -x "$before/bench/render_bench" ]; then
        echo "RENDER_FPS_BEFORE: no bench/render_bench in $before" >&2
        exit 1
    fi
    cmake --preset release >/dev/null
    cmake --build --preset release -j5 --target render_bench floor_bench >/dev/null
    out=$(mktemp)
    trap 'rm -f "$out"' EXIT
    builds="after"
    [ -n "$before" ] && builds="before after"
    for round in $(seq "$rounds"); do
        # Which build goes first alternates, so neither always has the cooler machine.
        order=$builds
        [ $((round % 2)) -eq 0 ] && [ -n "$before" ] && order="after before"
        for size in $sizes; do
            xvfb-run -a -s "-screen 0 1100x1940x24" "$0" --inside "$size" "$filter" "$min_time" \
                "$before" "$order" | sed "s/^/$round $size /" | tee -a "$out"
        done
    done
    echo
    echo "== $rounds round(s), LP_NUM_THREADS=$LP_NUM_THREADS: median (lowest-highest) over the rounds"
    echo "   x floor: the frame time over the floor's frame time in the same round (wall clock);"
    echo "   cpu ms: the process's processor time a frame"
    awk '
        function stats(list, fmt,   a, m, i, j, t, med) {
            m = split(list, a, " ")
            if (m == 0) return "-"
            for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
            med = m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
            return sprintf(fmt " (" fmt "-" fmt ")", med, a[1], a[m])
        }
        $3 == "floor" && $4 > 0 { floorFps[$1 " " $2] = $4 }
        $3 == "floor" { if (!($2 in seen)) { seen[$2] = 1; sizes[++ns] = $2 } }
        $3 == "glxgears" { gears[$1 " " $2] = $4 }
        $3 == "scene" { rows[++nr] = $0 }
        END {
            for (r = 1; r <= nr; r++) {
                split(rows[r], f, " ")
                # round size scene build scene-name quality fps cpu
                key = f[2] " " f[5] " " f[4] " " f[6]
                if (!(key in fps)) order[++nk] = key
                fps[key] = fps[key] " " f[7]
                rk = f[1] " " f[2]
                if (floorFps[rk] > 0) ratio[key] = ratio[key] " " floorFps[rk] / f[7]
                cpu[key] = cpu[key] " " f[8]
            }
            for (k in gears) {
                split(k, p, " ")
                gfps[p[2]] = gfps[p[2]] " " gears[k]
                if (floorFps[k] > 0) gratio[p[2]] = gratio[p[2]] " " floorFps[k] / gears[k]
            }
            for (s = 1; s <= ns; s++) {
                size = sizes[s]
                list = ""
                for (k in floorFps) { split(k, p, " "); if (p[2] == size) list = list " " floorFps[k] }
                printf "\n%s  floor %s fps\n", size, stats(list, "%.0f")
                printf "  %-22s %-26s %s\n", "glxgears", stats(gfps[size], "%.0f") " fps", stats(gratio[size], "%.2f") " x floor"
                for (i = 1; i <= nk; i++) {
                    split(order[i], p, " ")
                    if (p[1] != size) continue
                    printf "  %-22s %-26s %-26s %s\n", p[2] " " p[4] " (" p[3] ")", stats(fps[order[i]], "%.0f") " fps",
                        stats(ratio[order[i]], "%.2f") " x floor", stats(cpu[order[i]], "%.2f") " cpu ms"
                }
            }
        }' "$out"
    exit 0
fi

# Inside the virtual display: the floor, glxgears, each build's scenes, the floor again.
size=$2
filter=$3
min_time=$4
before=$5
order=$6
floor() {
    RENDER_BENCH_SIZE=$size ./build/release/bench/floor_bench --benchmark_min_time="$min_time" \
        2>/dev/null | awk '/fps=/ { for (i = 1; i <= NF; i++) { if ($i ~ /^fps=/) f = $i; if ($i ~ /^process_cpu_ms=/) c = $i } }
            END { sub("fps=", "", f); sub("process_cpu_ms=", "", c); m = 1; if (f ~ /k\/s$/) m = 1000; sub("[k]?/s", "", f); print f * m, c }'
}
gears() {
    # glxgears reports every five seconds; the first report includes its start.
    { timeout 11 glxgears -geometry "$size" 2>/dev/null || true; } | awk '/frames in/ { n++; if (n > 1) { s += $(NF - 1); c++ } } END { if (c) printf "%.0f\n", s / c; else print 0 }'
}
scenes() {
    local build=$1 dir=$2
    RENDER_BENCH_SIZE=$size "$dir/bench/render_bench" --benchmark_filter="$filter" \
        --benchmark_min_time="$min_time" 2>/dev/null | grep 'fps=' | while read -r name rest; do
        case $name in
            BM_RunSceneFrame/*) scene=run ;;
            BM_RunScenePlayed/*) scene=played ;;
            BM_MainMenuFrame/*) scene=menu ;;
            BM_MarketFrame/*) scene=market ;;
            BM_EmptyScene/*) scene=empty ;;
            BM_RunSceneSparks/*) scene=sparks ;;
            *) continue ;;
        esac
        q=$(cut -d/ -f2 <<<"$name")
        case $q in 1) q=Low ;; 3) q=Medium ;; 4) q=High ;; 5) q=Ultra ;; esac
        fps=$(grep -o 'fps=[0-9.k]*' <<<"$rest" | cut -d= -f2)
        case $fps in *k) fps=$(awk -v f="${fps%k}" 'BEGIN { print f * 1000 }') ;; esac
        cpu=$(grep -o 'process_cpu_ms=[0-9.]*' <<<"$rest" | cut -d= -f2)
        printf "scene %s %s %s %s %s\n" "$build" "$scene" "$q" "$fps" "$cpu"
    done
}
read -r f1 _ <<<"$(floor)"
echo "glxgears $(gears)"
for build in $order; do
    if [ "$build" = before ]; then scenes before "$before"; else scenes after ./build/release; fi
done
read -r f2 _ <<<"$(floor)"
# The mean of the two, or the one that ran when the other could not.
awk -v a="${f1:-0}" -v b="${f2:-0}" 'BEGIN { n = (a > 0) + (b > 0); printf "floor %.1f\n", n ? (a + b) / n : 0 }'
