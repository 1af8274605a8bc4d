#!/usr/bin/env bash
# Figures of a whole session, printed (nothing here fails on a slow machine):
#  - time from start to the first drawn frame, in a real window on a virtual display;
#  - the time of each scene change during the bot's tour of every scene;
#  - memory after each run over 30 minutes of autoplay (108,000 frames of 1/60 s, headless),
#    which should stay flat after the first run.
# Usage: bench/session_figures.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
game=$build/columnhop
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

echo "== start-up (540x960 window, fresh store)"
for i in 1 2 3; do
    rm -f "$tmp"/*.db
    run "$game" --frames 1 --stats --store "$tmp/store.db" | grep 'first frame'
done

echo "== scene changes (the bot's session through every scene, 540x960 window)"
rm -f "$tmp"/*.db
run "$game" --autoplay --tour --runs 1 --crystals 115 --seed 2 --fixed-step --stats \
    --store "$tmp/store.db" | grep -E 'stats: scene|tour: done'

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
