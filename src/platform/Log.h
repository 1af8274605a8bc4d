#pragma once

#include <string_view>

namespace ch {

/// The engine's diagnostic log: plain lines, no levels.
class Log {
  public:
    virtual ~Log() = default;
    virtual void write(std::string_view line) = 0;
};

}  // namespace ch
