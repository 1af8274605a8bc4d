#pragma once

#include "engine/log/EngineLog.h"
#include "platform/SecureRandom.h"

namespace ch {

/// The kernel's random source (getrandom(2), /dev/urandom where that call is missing).
class SystemSecureRandom final : public SecureRandom {
  public:
    /// `log` must outlive this object; it hears of failures, never of the bytes.
    explicit SystemSecureRandom(EngineLog& log) : log_(log) {}
    bool fill(std::span<std::uint8_t> out) override;

  private:
    EngineLog& log_;
};

}  // namespace ch
