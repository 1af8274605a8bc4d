#!/usr/bin/env bash
# Builds the libraries of the web build (SDL2, Bullet, FreeType, SQLite and GoogleTest) with
# emscripten, from Debian's own sources at the versions the native build links, into a prefix
# kept in the user's cache:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/columnhop/web-deps-<hash of this recipe and the versions>
# A prefix that is already there is used as it is, so only the first run on a machine pays for
# the build (a few minutes, most of it SDL's configure). Prints the prefix's path on stdout.
#
#   scripts/web-deps.sh            build when missing, print the prefix
#   scripts/web-deps.sh --print    print the prefix it would use, build nothing
set -euo pipefail
cd "$(dirname "$0")/.."
recipe="$(pwd)/scripts/web-deps.sh"

# emcc needs Debian's node modules (acorn) on NODE_PATH.
export NODE_PATH=/usr/share/nodejs

# The native build's -dev packages tell the versions; their source packages are the same
# versions, so both builds link the same library code.
version() { dpkg-query -W -f='${Version}' "$1"; }
declare -A sources=(
  [libsdl2]="$(version libsdl2-dev)"
  [bullet]="$(version libbullet-dev)"
  [freetype]="$(version libfreetype-dev)"
  [sqlite3]="$(version libsqlite3-dev)"
)
gtest_version="$(version libgtest-dev)"
# The first line alone, cut in the shell: a reader that stops early (head) would break the pipe of
# a writer still writing, and under pipefail that fails the script at random.
emcc_version="$(emcc --version)"
emcc_version="${emcc_version%%$'\n'*}"

key="$( { cat "$recipe"; for s in "${!sources[@]}"; do echo "$s=${sources[$s]}"; done | sort;
          echo "gtest=$gtest_version"; echo "$emcc_version"; } | sha256sum | cut -c1-16)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/columnhop"
prefix="$cache/web-deps-$key"
if [ "${1:-}" = "--print" ] || [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# One build at a time per machine; a second caller waits and then finds the prefix done.
exec 9>"$cache/web-deps.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# Progress goes to stderr: stdout carries only the prefix.
exec 3>&1 1>&2
started=$(date +%s)
jobs="${WEB_DEPS_JOBS:-$(nproc)}"

# Debian's source packages need a deb-src line; added once, beside the machine's own list.
need_src=0
for s in "${!sources[@]}"; do
  grep -qx "Version: ${sources[$s]}" <<<"$(apt-cache showsrc "$s" 2>/dev/null || true)" || need_src=1
done
if [ "$need_src" -eq 1 ]; then
  list=/etc/apt/sources.list.d/columnhop-src.sources
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  if [ ! -f "$list" ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${as_root[@]}" tee "$list" >/dev/null
  fi
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
fi

work="$(mktemp -d "$cache/web-deps-build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$work/prefix"
mkdir -p "$stage/include" "$stage/lib"
cd "$work"
fetch=()
for s in "${!sources[@]}"; do fetch+=("$s=${sources[$s]}"); done
apt-get source -qq "${fetch[@]}" >/dev/null 2>"$work/apt-source.log" ||
  { cat "$work/apt-source.log"; exit 1; }

flags="-O2 -fwasm-exceptions"
emcmake_build() {  # source folder, cmake arguments...
  local src="$1"
  shift
  emcmake cmake -S "$src" -B "$src/build-web" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    "$@" >"$src.configure.log" 2>&1 || { tail -n 40 "$src.configure.log"; exit 1; }
  cmake --build "$src/build-web" -j"$jobs" >"$src.build.log" 2>&1 ||
    { tail -n 40 "$src.build.log"; exit 1; }
  cmake --install "$src/build-web" >/dev/null
}

# SDL's configure alone takes minutes (hundreds of one-line compiler checks, one at a time): it
# runs beside the others.
echo "web deps: SDL2 (its configure takes a few minutes), beside the others"
emcmake_build "$(echo libsdl2-*/)" -DSDL_STATIC=ON -DSDL_SHARED=OFF \
  -DSDL_THREADS=OFF -DSDL_TEST=OFF &
sdl=$!

echo "web deps: SQLite (amalgamation)"
sqlite_dir="$(echo sqlite3-*/)"
(cd "$sqlite_dir" && ./configure --disable-tcl >/dev/null 2>&1 && make -j"$jobs" sqlite3.c >/dev/null 2>&1)
# Debian's own options where they change what the store sees (secure delete, the dbstat table,
# URIs, schema retries...), without threads or loadable extensions, which the page has not.
emcc $flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_SECURE_DELETE \
  -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_ENABLE_DBSTAT_VTAB \
  -DSQLITE_ALLOW_ROWID_IN_VIEW -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 \
  -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_USE_URI=1 -DSQLITE_MAX_SCHEMA_RETRY=25 \
  -DSQLITE_ENABLE_STMTVTAB -DSQLITE_MAX_VARIABLE_NUMBER=250000 \
  -c "$sqlite_dir/sqlite3.c" -o sqlite3.o
emar rcs "$stage/lib/libsqlite3.a" sqlite3.o
cp "$sqlite_dir/sqlite3.h" "$stage/include/"

echo "web deps: FreeType"
emcmake_build "$(echo freetype-*/)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

echo "web deps: Bullet"
emcmake_build "$(echo bullet-*/)" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF

echo "web deps: GoogleTest"
cp -r /usr/src/googletest googletest
emcmake_build googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON


wait "$sdl" || { echo "web deps: SDL2 failed"; exit 1; }

touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
echo "web deps: built in $(($(date +%s) - started)) s into $prefix"
echo "$prefix" >&3
