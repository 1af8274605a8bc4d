#!/usr/bin/env bash
# Builds the libraries of the web build (SDL2, Bullet, FreeType, SQLite, zlib and GoogleTest) with
# emscripten, from Debian's own sources at the versions the native build links, and unpacks the
# sources of libm/ beside them, into a prefix kept in the user's cache:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/columnhop/web-deps-<hash of this recipe and the versions>
# A prefix that is already there is used as it is, so only the first run on a machine pays for
# the build (a few minutes, most of it SDL's configure). Prints the prefix's path on stdout.
#
#   scripts/web-deps.sh            build when missing, print the prefix
#   scripts/web-deps.sh --print    print the prefix it would use, build nothing
set -euo pipefail
source "$(dirname "$0")/deps-common.sh"

# emcc needs Debian's node modules (acorn) on NODE_PATH.
export NODE_PATH=/usr/share/nodejs

deps_kind=web
deps_recipe=("$root/scripts/web-deps.sh" "$root/cmake/FloatRules.cmake")
emcc_version="$(emcc --version)"
deps_compiler="${emcc_version%%$'\n'*} $(deps_installed_version libgtest-dev)"
# The native build's -dev packages tell the versions; their source packages are the same
# versions, so both builds link the same library code. musl (the sources of libm/) at the
# version Debian offers, as scripts/native-deps.sh takes it.
declare -A sources=(
  [libsdl2]="$(deps_installed_version libsdl2-dev)"
  [bullet]="$(deps_installed_version libbullet-dev)"
  [freetype]="$(deps_installed_version libfreetype-dev)"
  [sqlite3]="$(deps_installed_version libsqlite3-dev)"
  [zlib]="$(deps_installed_version zlib1g-dev)"
  [musl]="$(deps_candidate_version musl)"
)

deps_begin "${1:-}"

deps_cmake=(emcmake cmake)
flags="-O2 -fwasm-exceptions"
emcmake_build() {  # source folder, cmake arguments...: built and installed into the prefix
  local src="$1"
  shift
  deps_cmake_build "$src" "" "$@"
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

echo "web deps: zlib"
zlib_dir="$(echo zlib-*/)"
for c in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
  emcc $flags -c "$zlib_dir/$c.c" -o "zlib-$c.o"
done
emar rcs "$stage/lib/libz.a" zlib-*.o
cp "$zlib_dir/zlib.h" "$zlib_dir/zconf.h" "$stage/include/"

echo "web deps: FreeType"
# Against the zlib above (as Debian's is built against Debian's): left to itself it compiles a
# copy of its own whose symbols would meet zlib's in the programs.
emcmake_build "$(echo freetype-*/)" -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$stage/include" \
  -DZLIB_LIBRARY="$stage/lib/libz.a" -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

# Bullet (and the maths of libm/) by the same rules as the game; the other libraries do no
# simulation.
library_flags="$flags"
flags="$library_flags $(cmake -DCOMPILER=Clang -P "$root/cmake/FloatRules.cmake")"
deps_bullet
flags="$library_flags"
deps_musl_math

echo "web deps: GoogleTest"
cp -r /usr/src/googletest googletest
emcmake_build googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON

wait "$sdl" || { echo "web deps: SDL2 failed"; exit 1; }

deps_finish
