# Writes OUTPUT, a C++ source holding the simulation's version stamp: the first 16 bytes of a
# SHA-256 over the files that decide a run (each one's path below ROOT and its SHA-256, in path
# order). Run as a build step (cmake -P), so the native and the web build, which compile the same
# files, stamp their replays alike, and an edit to any of them stamps anew.
#   cmake -DOUTPUT=SimulationStamp.cpp -DROOT=src "-DFILES=a.cpp;b.h" -P SimulationStamp.cmake
set(recipe "")
list(SORT FILES)
foreach(file IN LISTS FILES)
  file(RELATIVE_PATH name ${ROOT} ${file})
  file(SHA256 ${file} digest)
  string(APPEND recipe "${name} ${digest}\n")
endforeach()
string(SHA256 stamp "${recipe}")
string(SUBSTRING ${stamp} 0 32 stamp)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${stamp}")
set(text "// Made by cmake/SimulationStamp.cmake from the simulation's sources; edit those, not this.
#include \"replay/RunReplay.h\"

namespace ch::generated {

extern const SimulationStampBytes kSimulationStamp;
const SimulationStampBytes kSimulationStamp{${bytes}};

}  // namespace ch::generated
")
# Written only when it changes, so an unchanged stamp rebuilds nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUTPUT} "${text}")
endif()
