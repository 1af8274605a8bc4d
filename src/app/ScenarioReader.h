#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Math.h"

namespace ch {

/// Reads a scenario's lines into steps and checks them, without an engine: what a line says,
/// not what it does (ScenarioRunner runs the steps). Each command is one row of a table, its
/// name and how its line is read; the commands are listed in ScenarioRunner.h.
class ScenarioReader {
  public:
    /// A command read from its line and checked, not yet run: the command's name and what its
    /// argument said (which fields hold what is the command's own business).
    struct Step {
        std::string command;  ///< "" for a blank line, which runs as nothing
        std::string key;      ///< set: the store's key; press...: the object's name
        std::variant<std::monostate, std::int32_t, float, std::string> value;  ///< set, type
        long count = 0;                  ///< load: the scene; frames, drag: the frames
        Vec2 at{0.0f};                   ///< tap: where; drag: where from
        float amount = 0.0f;             ///< slide: the value; drag: canvas units right
        std::vector<std::string> names;  ///< snapshot
    };

    /// The longest line read, in bytes. A command is a short JSON object; the bound keeps a file
    /// without line breaks (a device, a binary) from growing memory without end.
    static constexpr std::size_t kMaxLineBytes = 1024 * 1024;
    enum class LineRead { line, end, tooLong };
    /// One line without its '\n', as std::getline reads it, but never more than kMaxLineBytes.
    static LineRead readLine(std::istream& in, std::string& line);

    /// Reads one line into a step: false, with `error` set, for a line that is no command.
    static bool parse(const std::string& line, Step& step, std::string& error);
    /// The names of the commands, in the table's order.
    static std::vector<std::string_view> commands();
};

}  // namespace ch
