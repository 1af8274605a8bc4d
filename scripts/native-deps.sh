#!/usr/bin/env bash
# Builds the native build's own copy of Bullet, and unpacks the sources of libm/, from Debian's
# source packages into a prefix kept in the user's cache:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/columnhop/native-deps-<hash of the recipe and the versions>
# The web build compiles the very same sources with emscripten (scripts/web-deps.sh); both by the
# rules of cmake/FloatRules.cmake, so that physics and maths give the same bits in both. A
# prefix that is already there is used as it is: only the first run on a machine pays for the
# build (a minute or so). Prints the prefix's path on stdout.
#
#   scripts/native-deps.sh            build when missing, print the prefix
#   scripts/native-deps.sh --print    print the prefix it would use, build nothing
set -euo pipefail
source "$(dirname "$0")/deps-common.sh"

deps_kind=native
deps_recipe=("$root/scripts/native-deps.sh" "$root/cmake/FloatRules.cmake")
gcc_version="$(gcc --version)"
deps_compiler="${gcc_version%%$'\n'*}"
# Bullet at the version Debian's -dev package has (the one the engine was written against);
# musl at the version Debian offers.
declare -A sources=(
  [bullet]="$(deps_installed_version libbullet-dev)"
  [musl]="$(deps_candidate_version musl)"
)

deps_begin "${1:-}"

deps_cmake=(cmake)
flags="-O2 $(cmake -DCOMPILER=GNU -P "$root/cmake/FloatRules.cmake")"
deps_bullet
deps_musl_math

deps_finish
