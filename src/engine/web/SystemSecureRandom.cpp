#include "engine/secure/SystemSecureRandom.h"

#include <unistd.h>

#include <algorithm>

namespace ch {

// In the page the bytes come from the browser's crypto.getRandomValues, which getentropy reads.
bool SystemSecureRandom::fill(std::span<std::uint8_t> out) {
    // getentropy gives at most 256 bytes a call.
    constexpr std::size_t kMostPerCall = 256;
    for (std::size_t done = 0; done < out.size(); done += kMostPerCall) {
        const std::size_t n = std::min(kMostPerCall, out.size() - done);
        if (getentropy(out.data() + done, n) != 0) {
            log_.report("secure random: the browser gave no random bytes");
            return false;
        }
    }
    return true;
}

}  // namespace ch
