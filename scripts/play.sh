#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the release game and starts it. Extra arguments go to
# the game (for example --headless --autoplay --runs 3).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target columnhop columnhop-scores
exec ./build/release/columnhop "$@"
