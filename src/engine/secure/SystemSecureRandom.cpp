/*
 * Fills a buffer from getrandom(), asking again for the rest after a short read or an
 * interruption; on any other error it turns to the urandom device, and reports only if that fails
 * too.
 */
#include "engine/secure/SystemSecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace ch {

namespace {
bool fromUrandom(std::span<std::uint8_t> out) {
    std::FILE* f = std::fopen("/dev/urandom", "rb");
    if (f == nullptr) {
        return false;
    }
    const std::size_t got = std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    return got == out.size();
}
}  // namespace

bool SystemSecureRandom::fill(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // An old kernel without the call, or a sandbox that forbids it.
        const int why = errno;
        // Starts over from the first byte, overwriting what was already drawn. The error number
        // was saved beforehand because the file calls may change it.
        if (fromUrandom(out)) {
            return true;
        }
        log_.report(std::string("secure random: no system random source (") + std::strerror(why) +
                    ")");
        return false;
    }
    return true;
}

}  // namespace ch
