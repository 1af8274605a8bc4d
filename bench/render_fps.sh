#!/usr/bin/env bash
# Frames per second of the run scene and the main menu at 540x960 under Xvfb with Mesa's
# software renderer on two threads, at quality 1 and 5, and the CPU time of the UI pass.
# Builds the release preset first. Extra arguments go to the benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target render_bench >/dev/null
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy
exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build/release/bench/render_bench "$@"
