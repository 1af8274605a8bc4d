/*
 * Turns a submission into the named text fields of a queue entry and back. The two directions
 * share only the field names, so a name changed in one must change in the other. Reading back is
 * all or nothing: one absent field or bad number discards the whole submission.
 */
#include "server/Submission.h"

#include <charconv>

namespace ch::server {

namespace {

// The number must fill the whole field: "12x" stops at the x and is refused, as are an empty text,
// a leading space or plus sign, and a value too large for Number.
template <class Number>
bool readNumber(const std::map<std::string, std::string>& fields, const char* name, Number& value) {
    const auto found = fields.find(name);
    if (found == fields.end()) {
        return false;
    }
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> Submission::fields() const {
    return {{"nonce", nonce},
            {"hash", postHash},
            {"day", std::to_string(board.day)},
            {"seed", std::to_string(seed)},
            {"issued", std::to_string(issued)},
            {"posted", std::to_string(posted)},
            {"name", claim.name},
            {"skeleton", claim.skeleton},
            {"keyhash", claim.keyHash},
            {"score", std::to_string(score)},
            {"replay", replay},
            {"earlier", earlier},
            {"reply", replyTo}};
}

std::optional<Submission> Submission::fromFields(const std::map<std::string, std::string>& fields) {
    Submission s;
    const auto text = [&fields](const char* name, std::string& value) {
        const auto found = fields.find(name);
        if (found == fields.end()) {
            return false;
        }
        value = found->second;
        return true;
    };
    const bool read =
        text("nonce", s.nonce) && text("hash", s.postHash) &&
        readNumber(fields, "day", s.board.day) && readNumber(fields, "seed", s.seed) &&
        readNumber(fields, "issued", s.issued) && readNumber(fields, "posted", s.posted) &&
        text("name", s.claim.name) && text("skeleton", s.claim.skeleton) &&
        text("keyhash", s.claim.keyHash) && readNumber(fields, "score", s.score) &&
        text("replay", s.replay) && text("earlier", s.earlier) && text("reply", s.replyTo);
    // id() takes the first 16 characters of the hash, so a shorter one would give an id of less
    // than full length.
    if (!read || s.postHash.size() < 16) {
        return std::nullopt;
    }
    return s;
}

}  // namespace ch::server
