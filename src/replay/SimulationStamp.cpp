#include "replay/SimulationStamp.h"

namespace ch {

namespace generated {
// cmake/SimulationStamp.cmake writes it into the build folder.
extern const SimulationStampBytes kSimulationStamp;
}  // namespace generated

const SimulationStampBytes& simulationStamp() {
    return generated::kSimulationStamp;
}

std::string stampText(const SimulationStampBytes& stamp) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : stamp) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

}  // namespace ch
