# The web build (emscripten): the libraries come from the prefix that scripts/web-deps.sh builds
# from Debian's sources and keeps in the user's cache; this file makes them the same targets the
# native build finds on the system, so the layers link the same way in both builds.

# Builds the prefix when the cache has none for this recipe yet (a few minutes, once a machine).
include(${CMAKE_CURRENT_LIST_DIR}/DepsPrefix.cmake)
ch_deps_prefix(web-deps.sh)
set(deps ${CH_DEPS})

# Exceptions as WebAssembly's own (smaller and faster than the JavaScript ones); the prefix is
# built with the same flag.
set(CH_WEB_FLAGS -fwasm-exceptions)
add_compile_options(${CH_WEB_FLAGS}
  # The coroutines come from std::experimental (see web-include/coroutine), which this clang
  # calls deprecated.
  -Wno-deprecated-experimental-coroutine
  # A repeating task starts a fresh copy of itself as its last act; clang takes the coroutine's
  # call for endless recursion, though it only makes the new task's frame.
  -Wno-infinite-recursion
  # EM_ASM's arguments are $0, $1...
  -Wno-dollar-in-identifier-extension)
# Every program of the build links the browser's parts the engine uses (WebGL2, IDBFS), whether
# it runs in the page or under node, and what node needs to run it (cmake/node.pre.js).
add_link_options(${CH_WEB_FLAGS} -sALLOW_MEMORY_GROWTH=1 -sMIN_WEBGL_VERSION=2
                 -sMAX_WEBGL_VERSION=2 -lidbfs.js "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/node.pre.js")
# This emscripten's libc++ has C++20 coroutines only under std::experimental; a header of ours
# puts them where the standard has them.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-include)

function(ch_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  cmake_parse_arguments(arg "" "" "INCLUDE;LIBS;DEFINES" ${ARGN})
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDE}"
                                           INTERFACE_LINK_LIBRARIES "${arg_LIBS}"
                                           INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}")
endfunction()

ch_web_library(SDL2::SDL2 INCLUDE ${deps}/include/SDL2 ${deps}/include LIBS ${deps}/lib/libSDL2.a)
ch_web_library(Bullet::Bullet INCLUDE ${deps}/include/bullet
  LIBS ${deps}/lib/libBulletDynamics.a ${deps}/lib/libBulletCollision.a ${deps}/lib/libLinearMath.a)
ch_web_library(Freetype::Freetype INCLUDE ${deps}/include/freetype2
  LIBS ${deps}/lib/libfreetype.a ${deps}/lib/libz.a)
ch_web_library(SQLite::SQLite3 INCLUDE ${deps}/include LIBS ${deps}/lib/libsqlite3.a)
ch_web_library(ZLIB::ZLIB INCLUDE ${deps}/include LIBS ${deps}/lib/libz.a)
# Header-only libraries: Debian's own headers, which hold nothing of the machine they were
# installed on.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/web-system-include)
foreach(dir glm nlohmann stb)
  file(CREATE_LINK /usr/include/${dir} ${CMAKE_BINARY_DIR}/web-system-include/${dir} SYMBOLIC)
endforeach()
ch_web_library(glm::glm INCLUDE ${CMAKE_BINARY_DIR}/web-system-include)
ch_web_library(nlohmann_json::nlohmann_json INCLUDE ${CMAKE_BINARY_DIR}/web-system-include)
ch_web_library(GTest::gtest INCLUDE ${deps}/include LIBS ${deps}/lib/libgtest.a)
ch_web_library(GTest::gtest_main LIBS ${deps}/lib/libgtest_main.a)
ch_web_library(GTest::gmock INCLUDE ${deps}/include LIBS ${deps}/lib/libgmock.a)
# No threads in the page: what the native build runs on threads (the score server, libcurl's
# resolver) is not part of it.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Node runs the unit tests.
find_program(CH_NODE node REQUIRED)
set(CH_NODE_COMMAND ${CH_NODE})
