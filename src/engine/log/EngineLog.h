#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace ch {

/// The diagnostic log: keeps the latest lines for scenarios and tests, and echoes them to
/// standard error when asked. Every line is kept and printed escaped (utf8::escaped): control
/// characters and malformed bytes show as "\n", "\xNN" and the like. The engine's own failures go
/// through report(), which always reaches standard error as well.
class EngineLog final : public Log {
  public:
    explicit EngineLog(bool echo = false, std::size_t keep = 20000) : echo_(echo), keep_(keep) {}

    void write(std::string_view line) override;
    /// A failure of the engine (missing font, unwritable store, refused connection).
    void report(std::string_view line);

    /// Lines written since the last call (oldest first), at most `keep` of them.
    std::vector<std::string> takeLines();
    /// Every kept line, without taking them.
    std::vector<std::string> lines() const;
    std::size_t totalWritten() const;
    void setEcho(bool echo);

  private:
    void append(std::string_view line, bool toStderr);
    // The kept lines, oldest first (the mutex held).
    std::vector<std::string> inOrder() const;

    mutable std::mutex mutex_;
    bool echo_;
    std::size_t keep_;
    std::size_t total_ = 0;
    // The kept lines as a ring: once `keep_` are held, a new line takes the oldest one's place
    // (at `oldest_`), so a steady stream of short lines allocates nothing.
    std::vector<std::string> lines_;
    std::size_t oldest_ = 0;
};

}  // namespace ch
