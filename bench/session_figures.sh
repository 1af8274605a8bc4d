#!/usr/bin/env bash
# Figures of a whole session, printed (nothing here fails on a slow machine):
#  - time from start to the first drawn frame, in a real window on a virtual display (software
#    OpenGL on two threads): cold, with no cache files in the save's folder (the textures, sounds
#    and glyphs are made), and warm, with the cache files the cold start wrote; each RUNS times
#    (default 7), median and range;
#  - the time of each scene change during the bot's tour of every scene;
#  - memory after each run over 30 minutes of autoplay (108,000 frames of 1/60 s, headless),
#    which should stay flat after the first run.
# Usage: bench/session_figures.sh [BUILD_DIR] [startup|scenes|memory]
#        (default build/release, every part)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
part=${2:-all}
game=$build/columnhop
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_AUDIODRIVER=dummy
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
want() { [[ $part == all || $part == "$1" ]]; }

# "first frame drawn N ms" of one start in a fresh store; with `cold`, no cache files either.
first_frame() {
    rm -f "$tmp"/*.db
    [[ $1 == cold ]] && rm -f "$tmp"/*.cache
    run "$game" --frames 1 --stats --store "$tmp/store.db" |
        sed -n 's/^stats: first frame drawn \([0-9]*\) ms.*/\1/p'
}
# Median and range of the numbers on standard input.
summary() {
    sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "no figure"; exit 1 }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "median %s ms, range %s to %s ms (%d starts)\n", m, v[1], v[NR], NR
    }'
}

if want startup; then
    echo "== start-up to the first frame (540x960 window, fresh store, LP_NUM_THREADS=$LP_NUM_THREADS)"
    runs=${RUNS:-7}
    cold=() warm=()
    for ((i = 0; i < runs; i++)); do
        cold+=("$(first_frame cold)")
        warm+=("$(first_frame warm)")
    done
    echo "cold cache: $(printf '%s\n' "${cold[@]}" | summary)"
    echo "warm cache: $(printf '%s\n' "${warm[@]}" | summary)"
fi
if want scenes; then
    echo "== scene changes (the bot's session through every scene, 540x960 window)"
    rm -f "$tmp"/*.db
    run "$game" --autoplay --tour --runs 1 --crystals 115 --seed 2 --fixed-step --stats \
        --store "$tmp/store.db" | grep -E 'stats: scene|tour: done'
fi

if want memory; then
    echo "== memory over 30 minutes of autoplay (headless)"
    rm -f "$tmp"/*.db
    "$game" --headless --autoplay --runs 100000 --mistakes 0.02 --seed 3 --frames 108000 --stats \
        --store "$tmp/store.db" | grep -E 'after run' | awk '
        { n++; rss[n] = $6; peak = $9 }
        END {
            if (n == 0) { print "no run finished"; exit 1 }
            min = max = rss[n > 1 ? 2 : 1]
            for (i = (n > 1 ? 2 : 1); i <= n; i++) { if (rss[i] < min) min = rss[i]; if (rss[i] > max) max = rss[i] }
            printf "runs %d; memory after run 1: %d kB; after runs 2..%d: %d to %d kB; peak %d kB\n", n, rss[1], n, min, max, peak
        }'
fi
