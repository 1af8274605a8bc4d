/*
 * Spreads 8-byte words over four lanes in turn and folds the lanes and the word count into one
 * number, so both the order and the amount of input matter.
 */
#include "engine/store/ContentHash.h"

#include <cstring>

namespace ch {

namespace {
constexpr std::uint64_t kPrime = 0x100000001b3ULL;

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}
}  // namespace

void ContentHash::word(std::uint64_t w) {
    std::uint64_t& lane = lanes_[count_ & 3u];
    lane = (lane ^ w) * kPrime;
    lane ^= lane >> 29;
    ++count_;
}

void ContentHash::bytes(std::span<const std::uint8_t> data) {
    // The length first, so "ab" + "c" and "a" + "bc" differ.
    word(data.size());
    std::size_t i = 0;
    // 13 bytes take three words: the length, 8 bytes, then 5 bytes padded with zeros, which the
    // length tells apart from real zeros.
    for (; i + 8 <= data.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, data.data() + i, 8);
        word(w);
    }
    if (i < data.size()) {
        std::uint64_t w = 0;
        std::memcpy(&w, data.data() + i, data.size() - i);
        word(w);
    }
}

void ContentHash::text(std::string_view s) {
    bytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

void ContentHash::number(std::uint64_t v) {
    word(v);
}

// Leaves the lanes untouched, so more input may follow.
std::uint64_t ContentHash::value() const {
    std::uint64_t h = mix(count_);
    for (const std::uint64_t lane : lanes_) {
        h = mix(h ^ lane) * kPrime;
    }
    return mix(h);
}

}  // namespace ch
