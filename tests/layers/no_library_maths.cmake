# The game's code and the platform it sees name no maths library: their vectors and rotations
# are the platform's own (platform/Math.h). Fails naming each file that includes or names GLM.
#   cmake -DSOURCE_DIR=... -P no_library_maths.cmake
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/game/*.h ${SOURCE_DIR}/src/game/*.cpp
  ${SOURCE_DIR}/src/platform/*.h ${SOURCE_DIR}/src/platform/*.cpp)
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "glm|GlmBridge")
  if(lines)
    list(APPEND found ${source})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "these name GLM, which the game's code must not see:\n${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files of the game and the platform, none naming GLM")
