/*
 * Turns a VerifierAnswer into one line of name=value fields and back, so that it can pass between
 * processes. toLine() puts the free text of the refusal last; fromLine() cuts that off first and
 * then looks the other fields up by name, so their order does not matter to it. A missing or
 * malformed number voids the whole line instead of leaving a default in the answer.
 */
#include "server/VerifyJob.h"

#include <charconv>
#include <cstdio>
#include <map>

namespace ch::server {

namespace {

// A whole number or a double, as the line has it (from_chars reads what %.17g wrote exactly).
template <class Number>
bool readNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must take up the whole text: "12" passes, while "12x" and an empty text fail.
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

// Doubles and floats in a form that reads back to the same bits.
std::string exact(double value) {
    // The longest %.17g output, such as -1.7976931348623157e+308, has 24 characters, so 40 leaves
    // room.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

VerifierAnswer VerifierAnswer::refused(std::string why, bool failed) {
    VerifierAnswer answer;
    answer.refusal = std::move(why);
    answer.verifierFailed = failed;
    return answer;
}

std::string VerifierAnswer::toLine() const {
    std::string line = "ok=" + std::to_string(ok ? 1 : 0);
    line += " failed=" + std::to_string(verifierFailed ? 1 : 0);
    line += " score=" + exact(score);
    line += " lost=" + std::to_string(lost ? 1 : 0);
    line += " hash=" + std::to_string(stateHash);
    line += " frames=" + std::to_string(frames);
    line += " real=" + exact(realSeconds);
    line += " holds=" + std::to_string(holds);
    line += " seeded=" + std::to_string(seeded ? 1 : 0);
    line += " seed=" + std::to_string(seed);
    line += " min=" + exact(minFrameSeconds);
    line += " max=" + exact(maxFrameSeconds);
    line += " continues=" + std::to_string(continues ? 1 : 0);
    line += " cpu=" + exact(cpuSeconds);
    // The refusal is last and runs to the end of the line.
    std::string why = refusal;
    // A line break would split the one-line form, so it reaches the reader as a space.
    for (char& c : why) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    line += " refusal=" + why;
    return line;
}

std::optional<VerifierAnswer> VerifierAnswer::fromLine(std::string_view line) {
    // The first match is the right one even if the refusal's own text holds " refusal=", because
    // only numeric fields come before it. The 9 below is the length of this marker.
    const std::size_t refusalAt = line.find(" refusal=");
    if (refusalAt == std::string_view::npos) {
        return std::nullopt;
    }
    VerifierAnswer answer;
    answer.refusal = line.substr(refusalAt + 9);
    std::map<std::string_view, std::string_view> fields;
    for (std::string_view rest = line.substr(0, refusalAt); !rest.empty();) {
        // The last field has no space after it; npos then makes substr() take all that is left.
        // Two spaces in a row give an empty field, which has no '=' and fails the line. A repeated
        // name keeps its last value.
        const std::size_t space = rest.find(' ');
        const std::string_view field = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
        const std::size_t eq = field.find('=');
        if (eq == std::string_view::npos) {
            return std::nullopt;
        }
        fields[field.substr(0, eq)] = field.substr(eq + 1);
    }
    int ok = 0, failed = 0, lost = 0, seeded = 0, continues = 0;
    double score = 0.0, min = 0.0, max = 0.0;
    // Looking up a missing name yields an empty view, which readNumber() refuses.
    const bool read =
        readNumber(fields["ok"], ok) && readNumber(fields["failed"], failed) &&
        readNumber(fields["score"], score) && readNumber(fields["lost"], lost) &&
        readNumber(fields["hash"], answer.stateHash) &&
        readNumber(fields["frames"], answer.frames) &&
        readNumber(fields["real"], answer.realSeconds) &&
        readNumber(fields["holds"], answer.holds) && readNumber(fields["seeded"], seeded) &&
        readNumber(fields["seed"], answer.seed) && readNumber(fields["min"], min) &&
        readNumber(fields["max"], max) && readNumber(fields["continues"], continues) &&
        readNumber(fields["cpu"], answer.cpuSeconds);
    if (!read) {
        return std::nullopt;
    }
    answer.ok = ok == 1;
    answer.verifierFailed = failed == 1;
    // The float was widened to double for writing, so narrowing it gives back the same float.
    answer.score = static_cast<float>(score);
    answer.lost = lost == 1;
    answer.seeded = seeded == 1;
    answer.minFrameSeconds = static_cast<float>(min);
    answer.maxFrameSeconds = static_cast<float>(max);
    answer.continues = continues == 1;
    return answer;
}

}  // namespace ch::server
