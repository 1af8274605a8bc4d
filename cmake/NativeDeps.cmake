# The native build's libraries that are not Debian's binary packages: Bullet and the sources of
# libm/, built from Debian's source packages by scripts/native-deps.sh with the same rules as the
# game (cmake/FloatRules.cmake), as scripts/web-deps.sh builds them for the page. Debian's
# libbullet is compiled by its own flags and calls glibc's sinf, so a run would not play the
# same on the desktop as in the browser.

# Builds the prefix when the cache has none for this recipe yet (a minute, once a machine), and
# links it from the build folder as deps/.
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/native-deps.sh
                OUTPUT_VARIABLE CH_DEPS_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE deps_result)
if(NOT deps_result EQUAL 0 OR NOT EXISTS "${CH_DEPS_PREFIX}/.complete")
  message(FATAL_ERROR "scripts/native-deps.sh could not build the native libraries")
endif()
file(CREATE_LINK ${CH_DEPS_PREFIX} ${CMAKE_BINARY_DIR}/deps SYMBOLIC)
set(CH_DEPS ${CMAKE_BINARY_DIR}/deps)

add_library(Bullet::Bullet INTERFACE IMPORTED GLOBAL)
set_target_properties(Bullet::Bullet PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CH_DEPS}/include/bullet
  INTERFACE_LINK_LIBRARIES "${CH_DEPS}/lib/libBulletDynamics.a;${CH_DEPS}/lib/libBulletCollision.a;${CH_DEPS}/lib/libLinearMath.a")
