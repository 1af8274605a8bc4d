#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the debug preset (AddressSanitizer and
# UndefinedBehaviorSanitizer), the release program and the web preset (the page; its libraries
# are built once a machine into the user's cache by scripts/web-deps.sh), and runs every test of
# the debug and web presets.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --test
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$(nproc)"
# The optimised game too (only the program): the web tests play its seeded sessions beside the
# debug build's and the page's, to the same state.
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target columnhop
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
status=0
ctest --preset debug -j"$(nproc)" "$@" || status=$?
ctest --preset web -j"$(nproc)" "$@" || status=$?
exit "$status"
