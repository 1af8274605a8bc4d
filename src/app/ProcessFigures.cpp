#include "app/ProcessFigures.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace ch {

namespace {
// A line of /proc/self/status in kB ("VmHWM:" peak, "VmRSS:" now), or -1.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0) {
            return std::strtol(line.c_str() + n, nullptr, 10);
        }
    }
    return -1;
}
}  // namespace

long residentMemoryKb() {
    return statusKb("VmRSS:");
}

long peakMemoryKb() {
    return statusKb("VmHWM:");
}

}  // namespace ch
