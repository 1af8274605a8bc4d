# The native build's libraries that are not Debian's binary packages: Bullet and the sources of
# libm/, built from Debian's source packages by scripts/native-deps.sh with the same rules as the
# game (cmake/FloatRules.cmake), as scripts/web-deps.sh builds them for the page. Debian's
# libbullet is compiled by its own flags and calls glibc's sinf, so a run would not play the
# same on the desktop as in the browser.

# Builds the prefix when the cache has none for this recipe yet (seconds, once a machine).
include(${CMAKE_CURRENT_LIST_DIR}/DepsPrefix.cmake)
ch_deps_prefix(native-deps.sh)

add_library(Bullet::Bullet INTERFACE IMPORTED GLOBAL)
set_target_properties(Bullet::Bullet PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CH_DEPS}/include/bullet
  INTERFACE_LINK_LIBRARIES "${CH_DEPS}/lib/libBulletDynamics.a;${CH_DEPS}/lib/libBulletCollision.a;${CH_DEPS}/lib/libLinearMath.a")
