#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the debug preset (AddressSanitizer and
# UndefinedBehaviorSanitizer) and the web preset (the page; its libraries are built once a
# machine into the user's cache by scripts/web-deps.sh), and runs every test of both.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --test
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$(nproc)"
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
status=0
ctest --preset debug -j"$(nproc)" "$@" || status=$?
ctest --preset web -j"$(nproc)" "$@" || status=$?
exit "$status"
