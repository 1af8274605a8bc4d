// Compiled by tests/layers/CMakeLists.txt with one layer's include paths: it includes
// PROBE_HEADER and nothing else, so it compiles exactly when that layer can see the header.
#include PROBE_HEADER
