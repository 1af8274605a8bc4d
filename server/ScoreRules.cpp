/*
 * Turns the text of a leaderboard post into checked values. parseFormBody() splits and decodes the
 * body into a multimap, singleField() takes from it a field that came exactly once, and the score
 * and key checks judge plain text. Keys and other bytes are hashed by one SHA-256 helper.
 */
#include "server/ScoreRules.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace ch::server {

std::optional<std::int64_t> parseScore(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars() reads "inf" and "nan" too, hence the finite check; "57x" stops at the x, short
    // of the end, and is refused.
    if (error != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    // The range is checked before the cast, which is undefined for a double that the integer
    // cannot hold; "57.5" fails as its floor is 57.
    if (value < 0.0 || value > static_cast<double>(protocol::kMaxScore) ||
        std::floor(value) != value) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

bool isValidKey(std::string_view key) {
    return key.size() >= protocol::kMinKeyBytes && key.size() <= protocol::kMaxKeyBytes;
}

std::string hexOf(std::span<const std::uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const std::uint8_t b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 0x0F];
    }
    return hex;
}

std::string sha256Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
        1) {
        throw std::runtime_error("SHA-256 is not available");
    }
    return hexOf({digest.data(), length});
}

std::string hashKey(std::string_view key) {
    return sha256Hex(key);
}

std::optional<std::string> singleField(const std::multimap<std::string, std::string>& form,
                                       std::string_view name) {
    const auto [first, last] = form.equal_range(std::string(name));
    // std::next() may only be taken once the range is known not to be empty.
    if (first == last || std::next(first) != last) {
        return std::nullopt;
    }
    return first->second;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

namespace {
std::string formDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            // Both digits must lie inside the text, so a trailing "%4" stays as it is; "%41" gives
            // 4 * 16 + 1 = 65, "A".
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
                   hexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

std::multimap<std::string, std::string> parseFormBody(std::string_view body) {
    std::multimap<std::string, std::string> fields;
    while (!body.empty()) {
        const std::size_t end = body.find('&');
        const std::string_view piece = body.substr(0, end);
        // Without the npos case, npos + 1 would wrap to 0 and the last piece would be read
        // forever.
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        if (piece.empty()) {
            continue;
        }
        const std::size_t eq = piece.find('=');
        // Split first, decoded after: a "%3D" or "%26" inside a field is data, not a separator. A
        // piece without "=" is a name with an empty value.
        fields.emplace(formDecode(piece.substr(0, eq)), eq == std::string_view::npos
                                                            ? std::string{}
                                                            : formDecode(piece.substr(eq + 1)));
    }
    return fields;
}

}  // namespace ch::server
