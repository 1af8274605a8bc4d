/*
 * Returns the stored key if there is one; otherwise draws random bytes, spells them in hex and
 * stores the result, so later calls read back the same key.
 */
#include "game/leaderboard/InstallKey.h"

#include <array>
#include <cstdint>

#include "game/progression/StoreKeys.h"
#include "platform/Game.h"
#include "platform/SecureRandom.h"

namespace ch {

namespace {
constexpr std::size_t kSecretBytes = 32;
}  // namespace

std::string installKey(Game& game) {
    std::string key = read(game.store(), kInstallKey);
    if (!key.empty()) {
        return key;
    }
    std::array<std::uint8_t, kSecretBytes> bytes{};
    if (!game.secureRandom().fill(bytes)) {
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    key.reserve(2 * bytes.size());
    for (std::uint8_t b : bytes) {
        // High half first, so byte 0x3A adds "3a" and 32 bytes give 64 digits.
        key += kHex[b >> 4];
        key += kHex[b & 0xF];
    }
    bytes.fill(0);
    write(game.store(), kInstallKey, key);
    return key;
}

}  // namespace ch
