/*
 * Turns a scenario script into steps, one JSON object per line. readLine takes a bounded line from
 * the stream, and parse checks its outer shape, finds the command in a table and lets that
 * command's parser fill the step. The parsers check JSON types before they convert, and either set
 * a specific error or return false with none, in which case parse supplies a general message.
 * Nothing is carried from one line to the next.
 */
#include "app/ScenarioReader.h"

#include <nlohmann/json.hpp>

#include "platform/SceneId.h"

namespace ch {

// Reads straight from the stream's buffer, so the stream's own state flags are not set here. For
// the text "ab", newline, "cd" the calls give line "ab", line "cd", then end.
ScenarioReader::LineRead ScenarioReader::readLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) {
        return LineRead::end;
    }
    using Traits = std::streambuf::traits_type;
    bool any = false;
    for (Traits::int_type c = buffer->sbumpc(); !Traits::eq_int_type(c, Traits::eof());
         c = buffer->sbumpc()) {
        any = true;
        if (Traits::to_char_type(c) == '\n') {
            return LineRead::line;
        }
        // The newline is tested first, so a line of exactly kMaxLineBytes still passes. One byte
        // more stops the read there, with the rest of that line still in the stream.
        if (line.size() == kMaxLineBytes) {
            return LineRead::tooLong;
        }
        line.push_back(Traits::to_char_type(c));
    }
    // A last line without a newline counts as a line; only a call that reads nothing at all
    // reports the end.
    return any ? LineRead::line : LineRead::end;
}

namespace {

// Reads a number of either JSON kind.
bool number(const nlohmann::json& v, double& out) {
    if (!v.is_number()) {
        return false;
    }
    out = v.get<double>();
    return true;
}

bool point(const nlohmann::json& v, Vec2& out) {
    double x = 0, y = 0;
    // The size is checked before the elements are touched, and out is written only when both are
    // numbers.
    if (!v.is_array() || v.size() != 2 || !number(v[0], x) || !number(v[1], y)) {
        return false;
    }
    out = Vec2(static_cast<float>(x), static_cast<float>(y));
    return true;
}

// The one argument of a one-command line.
const nlohmann::json& argOf(const nlohmann::json& line) {
    // Needs an object with at least one member; parse() sees to that before any parser runs.
    return line.begin().value();
}

// ["NAME", something]: the widget's name and what goes into it.
bool nameAnd(const nlohmann::json& arg, bool (*second)(const nlohmann::json&)) {
    return arg.is_array() && arg.size() == 2 && arg[0].is_string() && second(arg[1]);
}

constexpr const char* kSetNeeds = "\"set\" needs a key and one of \"int\", \"float\", \"string\"";

bool parseSet(const nlohmann::json& line, ScenarioReader::Step& step, std::string& error) {
    // Two members mean the key and exactly one value. The lookup relies on parse() calling this
    // only when "set" is present, since a const JSON object cannot add a missing key.
    if (!line["set"].is_string() || line.size() != 2) {
        error = kSetNeeds;
        return false;
    }
    step.key = line["set"].get<std::string>();
    // The value's JSON type must fit its label: {"set":"k","int":1.5} is refused, while
    // {"set":"k","float":3} is taken as 3.0.
    if (line.contains("int") && line["int"].is_number_integer()) {
        // Read as 64 bits first, so that 3000000000 is refused instead of being cut down to
        // another number.
        const auto v = line["int"].get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) {
            error = "\"int\" out of the 32-bit range";
            return false;
        }
        step.value = static_cast<std::int32_t>(v);
    } else if (line.contains("float") && line["float"].is_number()) {
        step.value = line["float"].get<float>();
    } else if (line.contains("string") && line["string"].is_string()) {
        step.value = line["string"].get<std::string>();
    } else {
        error = kSetNeeds;
        return false;
    }
    return true;
}

bool parseLoad(const nlohmann::json& line, ScenarioReader::Step& step, std::string& error) {
    const nlohmann::json& arg = argOf(line);
    // A wrong type returns false without an error text, which leaves the wording to parse(); a
    // whole number that names no scene gets a message of its own.
    if (!arg.is_number_integer()) {
        return false;
    }
    const int index = arg.get<int>();
    if (index < 0 || index >= kSceneCount) {
        error = "no scene " + std::to_string(index);
        return false;
    }
    step.count = index;
    return true;
}

bool parseFrames(const nlohmann::json& line, ScenarioReader::Step& step, std::string&) {
    const nlohmann::json& arg = argOf(line);
    // Zero frames are accepted here, unlike in parseDrag, which needs at least one.
    if (!arg.is_number_integer() || arg.get<long>() < 0) {
        return false;
    }
    step.count = arg.get<long>();
    return true;
}

bool parseName(const nlohmann::json& line, ScenarioReader::Step& step, std::string&) {
    const nlohmann::json& arg = argOf(line);
    if (!arg.is_string()) {
        return false;
    }
    step.key = arg.get<std::string>();
    return true;
}

bool parseType(const nlohmann::json& line, ScenarioReader::Step& step, std::string&) {
    const nlohmann::json& arg = argOf(line);
    if (!nameAnd(arg, [](const nlohmann::json& v) { return v.is_string(); })) {
        return false;
    }
    step.key = arg[0].get<std::string>();
    step.value = arg[1].get<std::string>();
    return true;
}

bool parseChoose(const nlohmann::json& line, ScenarioReader::Step& step, std::string&) {
    const nlohmann::json& arg = argOf(line);
    if (!nameAnd(arg, [](const nlohmann::json& v) { return v.is_number_integer(); })) {
        return false;
    }
    step.key = arg[0].get<std::string>();
    step.count = arg[1].get<int>();
    return true;
}

bool parseSlide(const nlohmann::json& line, ScenarioReader::Step& step, std::string&) {
    const nlohmann::json& arg = argOf(line);
    if (!nameAnd(arg, [](const nlohmann::json& v) { return v.is_number(); })) {
        return false;
    }
    step.key = arg[0].get<std::string>();
    step.amount = arg[1].get<float>();
    return true;
}

bool parseTap(const nlohmann::json& line, ScenarioReader::Step& step, std::string& error) {
    const nlohmann::json& arg = argOf(line);
    if (!arg.is_array() || arg.size() != 2) {
        return false;
    }
    // Two elements that are not both numbers, such as ["a", 1], get this message; an argument of
    // another shape gets the general one.
    if (!point(arg, step.at)) {
        error = "\"tap\" needs [X, Y]";
        return false;
    }
    return true;
}

bool parseDrag(const nlohmann::json& line, ScenarioReader::Step& step, std::string& error) {
    const nlohmann::json& arg = argOf(line);
    if (!arg.is_object() || !arg.contains("dx") || !arg.contains("frames")) {
        return false;
    }
    double dx = 0;
    // The distance may be a fraction but the frame count must be whole. The type test stands
    // before the conversion, which would throw on a string.
    if (!number(arg["dx"], dx) || !arg["frames"].is_number_integer() ||
        arg["frames"].get<long>() < 1) {
        error = "\"drag\" needs {\"dx\":DX,\"frames\":N} with N >= 1";
        return false;
    }
    // The start point is optional; without it step.at keeps the default that parse() gave the
    // step.
    if (arg.contains("from") && !point(arg["from"], step.at)) {
        error = "\"from\" needs [X, Y]";
        return false;
    }
    step.amount = static_cast<float>(dx);
    step.count = arg["frames"].get<long>();
    return true;
}

bool parseSnapshot(const nlohmann::json& line, ScenarioReader::Step& step, std::string& error) {
    const nlohmann::json& arg = argOf(line);
    if (!arg.is_array()) {
        return false;
    }
    // An empty list is valid and leaves names empty.
    for (const auto& n : arg) {
        if (!n.is_string()) {
            error = "\"snapshot\" takes a list of object names";
            return false;
        }
        step.names.push_back(n.get<std::string>());
    }
    return true;
}

bool parseLog(const nlohmann::json& line, ScenarioReader::Step&, std::string&) {
    return argOf(line).is_boolean();
}

struct Command {
    const char* name;
    bool (*parse)(const nlohmann::json& line, ScenarioReader::Step& step, std::string& error);
};

// Both the lookup and commands() read this table, so a new command needs only its parser and an
// entry here.
constexpr Command kCommands[] = {
    {"set", parseSet},   {"load", parseLoad},         {"frames", parseFrames}, {"press", parseName},
    {"type", parseType}, {"choose", parseChoose},     {"slide", parseSlide},   {"tap", parseTap},
    {"drag", parseDrag}, {"snapshot", parseSnapshot}, {"log", parseLog},
};

const Command* command(std::string_view name) {
    for (const Command& c : kCommands) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}
}  // namespace

std::vector<std::string_view> ScenarioReader::commands() {
    std::vector<std::string_view> names;
    for (const Command& c : kCommands) {
        // The views point at the table's string literals, so they stay valid for the whole
        // program.
        names.emplace_back(c.name);
    }
    return names;
}

bool ScenarioReader::parse(const std::string& line, ScenarioReader::Step& step,
                           std::string& error) {
    // Starting from a fresh step keeps one line's names or values out of the next. A blank line
    // succeeds with the step in this state.
    step = ScenarioReader::Step{};
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
        return true;
    }
    // With exceptions turned off, malformed text comes back as a discarded value and is refused
    // below.
    const nlohmann::json cmd = nlohmann::json::parse(line, nullptr, false);
    if (cmd.is_discarded() || !cmd.is_object() || cmd.empty()) {
        error = "not a JSON object: " + line;
        return false;
    }
    // "set" carries its value beside its key; every other command is alone on its line.
    if (!cmd.contains("set") && cmd.size() != 1) {
        error = "one command per line: " + line;
        return false;
    }
    step.command = cmd.contains("set") ? "set" : cmd.begin().key();
    const Command* c = command(step.command);
    // The library throws when a value cannot be converted to the type asked for; catching it here
    // makes that an ordinary refused line.
    try {
        if (c != nullptr && c->parse(cmd, step, error)) {
            return true;
        }
    } catch (const nlohmann::json::exception& e) {
        error = std::string("bad argument: ") + e.what();
        return false;
    }
    // Reached for an unknown name too. The caller should pass error in empty, because text already
    // there would be kept in place of this message.
    if (error.empty()) {
        error = "unknown command or bad argument: " + line;
    }
    return false;
}

}  // namespace ch
