#pragma once

#include <cstdint>
#include <span>

namespace ch {

/// Unpredictable bytes from the operating system's strong source, for secrets only (game play
/// draws from Random, which is seeded and repeatable). Implemented by the engine.
class SecureRandom {
  public:
    virtual ~SecureRandom() = default;
    /// Fills all of `out`. On a failure of the system source returns false; `out` is then not
    /// to be used (it may be partly filled), and the engine has logged one line saying why.
    virtual bool fill(std::span<std::uint8_t> out) = 0;
};

}  // namespace ch
