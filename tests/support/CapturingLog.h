#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

namespace ch::test {

/// A log that keeps its lines for the test to read.
class CapturingLog final : public Log {
  public:
    void write(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

}  // namespace ch::test
