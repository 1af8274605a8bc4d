# What scripts/native-deps.sh and scripts/web-deps.sh share (sourced by both): a prefix in the
# user's cache named after a hash of the recipe and the versions, built once a machine from
# Debian's own source packages under a lock, and the two libraries both builds compile alike:
# Bullet and the mathematical functions of musl (built by libm/CMakeLists.txt), so that the
# desktop and the page run the same physics code by the same floating-point rules
# (cmake/FloatRules.cmake).
#
# The caller sets, before deps_begin:
#   deps_kind      "native" or "web" (the prefix's name)
#   deps_recipe    the files whose text makes up the recipe (its own script among them)
#   deps_compiler  one line naming the compiler and its version
#   sources        an associative array: Debian source package -> version
# and after deps_begin builds into "$stage" from the unpacked sources in the current folder,
# then calls deps_finish.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The version of an installed package, or "" when it is not installed.
deps_installed_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true
}

# The version apt would install of a package (for sources whose binary package the build does
# not need installed). awk reads the whole listing, so no pipe closes early under pipefail.
deps_candidate_version() {
  apt-cache policy "$1" | awk '/Candidate:/ { v = $2 } END { print v }'
}

# Prints the prefix and exits when it is there already (or with --print); otherwise takes the
# machine's lock, fetches and unpacks the sources into a fresh work folder and enters it, with
# stdout moved to stderr (stdout carries only the prefix, at the end).
deps_begin() {
  local mode="${1:-}" s
  for s in "${!sources[@]}"; do
    if [ -z "${sources[$s]}" ]; then
      echo "$deps_kind deps: no version of the $s package is known to apt" >&2
      exit 1
    fi
  done
  local key
  key="$( { cat "${deps_recipe[@]}" "$root/scripts/deps-common.sh";
            for s in "${!sources[@]}"; do echo "$s=${sources[$s]}"; done | sort;
            echo "$deps_compiler"; } | sha256sum | cut -c1-16)"
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/columnhop"
  prefix="$cache/$deps_kind-deps-$key"
  if [ "$mode" = "--print" ] || [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi

  mkdir -p "$cache"
  # One build at a time per machine; a second caller waits and then finds the prefix done.
  exec 9>"$cache/$deps_kind-deps.lock"
  flock 9
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi

  exec 3>&1 1>&2
  deps_started=$(date +%s)
  jobs="${DEPS_JOBS:-${WEB_DEPS_JOBS:-$(nproc)}}"
  deps_enable_sources
  work="$(mktemp -d "$cache/$deps_kind-deps-build.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  stage="$work/prefix"
  mkdir -p "$stage/include" "$stage/lib" "$stage/src"
  cd "$work"
  local fetch=()
  for s in "${!sources[@]}"; do fetch+=("$s=${sources[$s]}"); done
  apt-get source -qq "${fetch[@]}" >/dev/null 2>"$work/apt-source.log" ||
    { cat "$work/apt-source.log"; exit 1; }
}

# Debian's source packages need a deb-src line; added once, beside the machine's own list.
deps_enable_sources() {
  local s need_src=0
  for s in "${!sources[@]}"; do
    # A here-string, not a pipe: grep -q stops reading at the first match, which under pipefail
    # could fail a pipe whose writer is still writing.
    grep -qx "Version: ${sources[$s]}" <<<"$(apt-cache showsrc "$s" 2>/dev/null || true)" ||
      need_src=1
  done
  [ "$need_src" -eq 1 ] || return 0
  local list=/etc/apt/sources.list.d/columnhop-src.sources as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  if [ ! -f "$list" ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${as_root[@]}" tee "$list" >/dev/null
  fi
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
}

# A CMake project of the unpacked sources, configured by "${deps_cmake[@]}" (cmake, or
# emcmake cmake) with $flags for C and C++, built for the given targets only.
#   deps_cmake_build SOURCE_FOLDER "TARGET..." CMAKE_ARGUMENTS...
deps_cmake_build() {
  local src="$1" targets="$2"
  shift 2
  "${deps_cmake[@]}" -S "$src" -B "$src/build-$deps_kind" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    "$@" >"$src.configure.log" 2>&1 || { tail -n 40 "$src.configure.log"; exit 1; }
  local target_args=()
  [ -z "$targets" ] || target_args=(--target $targets)
  cmake --build "$src/build-$deps_kind" -j"$jobs" "${target_args[@]}" >"$src.build.log" 2>&1 ||
    { tail -n 40 "$src.build.log"; exit 1; }
}

# Bullet's three libraries the engine links, in single precision, with their headers where
# Debian's package puts them (include/bullet). Arguments go to its CMake configure.
deps_bullet() {
  echo "$deps_kind deps: Bullet"
  local src
  src="$(echo bullet-*/)"
  src="${src%/}"
  deps_cmake_build "$src" "LinearMath BulletCollision BulletDynamics" \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF "$@"
  mkdir -p "$stage/include/bullet"
  (cd "$src/src" && find LinearMath BulletCollision BulletDynamics btBullet*Common.h -name '*.h' \
    -exec cp --parents {} "$stage/include/bullet/" \;)
  find "$src/build-$deps_kind" \( -name libLinearMath.a -o -name libBulletCollision.a \
    -o -name libBulletDynamics.a \) -exec cp {} "$stage/lib/" \;
}

# musl's mathematical functions as sources, with the two internal headers and the public
# math.h they are written against; libm/CMakeLists.txt builds them with the game.
deps_musl_math() {
  echo "$deps_kind deps: musl's mathematical functions (sources)"
  local src
  src="$(echo musl-*/)"
  mkdir -p "$stage/src/musl/include" "$stage/src/musl/src/internal" "$stage/src/musl/arch"
  cp -r "$src/src/math" "$stage/src/musl/src/"
  cp "$src/src/internal/libm.h" "$stage/src/musl/src/internal/"
  cp -r "$src/arch/generic" "$stage/src/musl/arch/"
  cp "$src/include/math.h" "$stage/src/musl/include/"
  cp "$src/COPYRIGHT" "$stage/src/musl/"
}

deps_finish() {
  touch "$stage/.complete"
  rm -rf "$prefix"
  mv "$stage" "$prefix"
  echo "$deps_kind deps: built in $(($(date +%s) - deps_started)) s into $prefix"
  echo "$prefix" >&3
}
