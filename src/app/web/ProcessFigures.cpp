#include "app/ProcessFigures.h"

#include <emscripten/heap.h>

namespace ch {

// The page's memory is the WebAssembly heap, which only ever grows: now and peak are its size.
long residentMemoryKb() {
    return static_cast<long>(emscripten_get_heap_size() / 1024);
}

long peakMemoryKb() {
    return residentMemoryKb();
}

}  // namespace ch
