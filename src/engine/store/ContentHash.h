#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ch {

/// A 64-bit hash of bytes for telling made-again files apart: which inputs made a cache file, and
/// whether its bytes are still the ones written. Fast over megabytes (eight bytes a step, four
/// lanes); not meant to withstand anyone forging a collision.
class ContentHash {
  public:
    void bytes(std::span<const std::uint8_t> data);
    void text(std::string_view s);
    void number(std::uint64_t v);
    std::uint64_t value() const;

    static std::uint64_t of(std::span<const std::uint8_t> data) {
        ContentHash h;
        h.bytes(data);
        return h.value();
    }

  private:
    void word(std::uint64_t w);

    std::uint64_t lanes_[4] = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL, 0x9e3779b97f4a7c15ULL,
                               0xc2b2ae3d27d4eb4fULL};
    std::uint64_t count_ = 0;  // words taken
};

}  // namespace ch
