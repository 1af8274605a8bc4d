# Writes OUTPUT, a C++ source holding the simulation's version stamp: the first 16 bytes of a
# SHA-256 over the files that decide a run, each named by its path below the first of ROOTS that
# holds it (the libraries' prefix first: it may lie inside the build folder) with its own SHA-256,
# in name order. Run as a build step (cmake -P), so the native and the web build, which compile
# the same files (the project's, and the libraries' sources in their prefix), stamp their replays
# alike, and an edit to any of them stamps anew. OUTPUT.recipe lists what went in.
#   cmake -DOUTPUT=SimulationStamp.cpp "-DROOTS=/prefix;/project" "-DFILES=a.cpp;b.h" -P ...
set(lines "")
foreach(file IN LISTS FILES)
  set(name "")
  foreach(root IN LISTS ROOTS)
    string(FIND "${file}" "${root}/" at)
    if(at EQUAL 0 AND name STREQUAL "")
      file(RELATIVE_PATH name ${root} ${file})
    endif()
  endforeach()
  file(SHA256 ${file} digest)
  list(APPEND lines "${name} ${digest}")
endforeach()
list(SORT lines)
string(JOIN "\n" recipe ${lines})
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
file(WRITE ${OUTPUT}.recipe "${recipe}\n")
# Written only when it changes, so an unchanged stamp rebuilds nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUTPUT} "${text}")
endif()
