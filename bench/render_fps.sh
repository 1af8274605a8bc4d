#!/usr/bin/env bash
# Frames per second of the game's scenes in a real window under Xvfb with Mesa's software
# renderer (llvmpipe) on two threads, vsync off, beside glxgears at the same window size in the
# same run: the run waiting for the tap and played by the bot, the main menu and the market, at
# "Low" (quality 1) and "Ultra" (5), at 540x960 and 1080x1920. Each scene's figure is divided by
# glxgears' rate at that size (measured just before and just after the scenes, averaged), so a
# machine busy with other work still gives comparable ratios. Nothing here fails on a slow
# machine: it prints figures.
# Usage: bench/render_fps.sh [ROUNDS]   (default 2; each round measures everything once)
#   RENDER_FPS_SIZES="540x960 1080x1920" picks the sizes; RENDER_FPS_FILTER a benchmark regex.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-2}
sizes=${RENDER_FPS_SIZES:-540x960 1080x1920}
filter=${RENDER_FPS_FILTER:-BM_(RunSceneFrame|RunScenePlayed|MainMenuFrame|MarketFrame)/(1|5)/}
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy vblank_mode=0

if [ "${1:-}" != "--inside" ]; then
    command -v glxgears >/dev/null || {
        echo "glxgears is missing (apt-get install mesa-utils)" >&2
        exit 1
    }
    cmake --preset release >/dev/null
    cmake --build --preset release -j5 --target render_bench >/dev/null
    out=$(mktemp)
    trap 'rm -f "$out"' EXIT
    for round in $(seq "$rounds"); do
        for size in $sizes; do
            xvfb-run -a -s "-screen 0 1100x1940x24" "$0" --inside "$size" "$filter" |
                sed "s/^/$round $size /" | tee -a "$out"
        done
    done
    echo
    echo "== summary over $rounds round(s): fps and fps / glxgears, median (lowest-highest)"
    awk '
        $3 == "scene" {
            key = $2 " " $4 " " $5
            if (!(key in fps)) order[++n] = key
            fps[key] = fps[key] " " $6; ratio[key] = ratio[key] " " $7
        }
        $3 == "glxgears" { if (!($2 in g)) sizes[++ns] = $2; g[$2] = g[$2] " " $4 }
        function stats(list,   a, m, i, j, t, med) {
            m = split(list, a, " ")
            for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
            med = m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
            return sprintf("%s (%s-%s)", med, a[1], a[m])
        }
        END {
            for (i = 1; i <= ns; i++) printf "%-10s glxgears %s fps\n", sizes[i], stats(g[sizes[i]])
            for (i = 1; i <= n; i++) {
                split(order[i], p, " ")
                printf "%-10s %-7s %-6s %s fps, %s of glxgears\n", p[1], p[2], p[3], stats(fps[order[i]]), stats(ratio[order[i]])
            }
        }' "$out"
    exit 0
fi

# Inside the virtual display: glxgears, the scenes, glxgears again.
size=$2
filter=$3
gears() {
    # glxgears reports every five seconds; the first report includes its start.
    { timeout 16 glxgears -geometry "$size" 2>/dev/null || true; } | awk '/frames in/ { n++; if (n > 1) { s += $(NF - 1); c++ } } END { if (c) printf "%.0f\n", s / c; else print 0 }'
}
before=$(gears)
bench=$(RENDER_BENCH_SIZE=$size ./build/release/bench/render_bench --benchmark_filter="$filter" \
    --benchmark_min_time=2 2>/dev/null)
after=$(gears)
echo "glxgears $before"
echo "glxgears $after"
gears_mean=$(((before + after) / 2))
names=([0]=? [1]=Low [3]=Medium [4]=High [5]=Ultra)
grep 'fps=' <<<"$bench" | while read -r name rest; do
    case $name in
        BM_RunSceneFrame/*) scene=run ;;
        BM_RunScenePlayed/*) scene=played ;;
        BM_MainMenuFrame/*) scene=menu ;;
        BM_MarketFrame/*) scene=market ;;
        BM_EmptyScene/*) scene=empty ;;
        *) continue ;;
    esac
    q=$(cut -d/ -f2 <<<"$name")
    fps=$(grep -o 'fps=[0-9.]*' <<<"$rest" | cut -d= -f2)
    ratio=$(awk -v f="$fps" -v g="$gears_mean" 'BEGIN { printf "%.2f", (g > 0 ? f / g : 0) }')
    printf "scene %s %s %.0f %s\n" "$scene" "${names[$q]:-$q}" "$fps" "$ratio"
done
