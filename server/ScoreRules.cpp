/*
 * Checks and converts the raw text a client posts before it reaches the leaderboard. parseFormBody
 * splits the body into decoded fields; the name, score and key rules then judge single values, and
 * hashKey turns a key into the form that is stored. Names are read one code point at a time and
 * held against a sorted table of refused ranges. Bad input is reported through the return value;
 * only a failing digest throws an error of its own.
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

namespace {

// Decodes one UTF-8 sequence at `i`; gives the code point and moves `i` past it, or nothing
// for a malformed, overlong or surrogate sequence.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& i) {
    // char may be signed, so bytes from 0x80 up are made unsigned before the masks and
    // comparisons.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t lowest = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte gives the length and the top bits, and lowest is the smallest code point
        // that needs that length. For C3 A9 the lead leaves 3, and the loop below makes (3 << 6) |
        // 0x29 = 0xE9.
        length = 2, cp = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, lowest = 0x10000;
    } else {
        // A continuation byte with no lead before it, or a byte from 0xF8 up, cannot start a
        // sequence.
        return std::nullopt;
    }
    // Must come before the loop, which would otherwise read past the end when a sequence is cut
    // short.
    if (i + length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Comparing with lowest catches overlong forms: C0 80 decodes to 0, below 0x80. The other
    // tests drop values past the end of Unicode and surrogates.
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    i += length;
    return cp;
}

bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Both ends belong to the range.
struct CodeRange {
    char32_t first;
    char32_t last;
};

// Format characters, private use and unassigned code points, in rising order.
constexpr CodeRange kRefused[] = {
#include "RefusedCodePoints.inc"
};

// A code point that shows nothing, or nothing agreed on, and so could make one name pass for
// another ("ali" + U+202E + "ce" beside "alice").
bool isInvisibleOrUnassigned(char32_t cp) {
    // Finds the first range that starts beyond cp, so only the one before it can contain cp. This
    // needs the table sorted and free of overlaps. With ranges 10-20 and 30-40, 25 lands on the
    // second, and the one before ends at 20, so it is not refused; 5 has no range before it.
    const auto after = std::upper_bound(std::begin(kRefused), std::end(kRefused), cp,
                                        [](char32_t c, const CodeRange& r) { return c < r.first; });
    return after != std::begin(kRefused) && cp <= std::prev(after)->last;
}

}  // namespace

bool isValidUserName(std::string_view name) {
    if (name.empty() || name.size() > kMaxUserNameBytes) {
        return false;
    }
    // No step in the loop header: nextCodePoint moves i past each sequence it accepts, and a
    // failure leaves the loop at once.
    for (std::size_t i = 0; i < name.size();) {
        const auto cp = nextCodePoint(name, i);
        if (!cp || *cp == U',' || isControl(*cp) || isInvisibleOrUnassigned(*cp)) {
            return false;
        }
    }
    return true;
}

std::optional<std::int64_t> parseScore(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars ignores the locale and takes no leading space or "+". It stops at the first
    // character that does not fit, so "57abc" is caught by stop, while "inf" and "nan" parse and
    // need the finite test.
    if (error != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    // The range is checked before the cast, because converting a double that does not fit the
    // integer type is undefined. "57.5" fails since its floor is 57; "1E+09" is exactly the
    // maximum and passes.
    if (value < 0.0 || value > static_cast<double>(kMaxScore) || std::floor(value) != value) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

bool isValidKey(std::string_view key) {
    return key.size() >= kMinKeyBytes && key.size() <= kMaxKeyBytes;
}

std::string hashKey(std::string_view key) {
    // Sized for the longest digest OpenSSL offers; length tells how much was filled, 32 bytes for
    // SHA-256.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(key.data(), key.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int k = 0; k < length; ++k) {
        // High half first: the byte 0xAB gives "ab".
        hex += kHex[digest[k] >> 4];
        hex += kHex[digest[k] & 0x0F];
    }
    return hex;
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
            // Decodes in one pass and never rereads its output, so "%2B" gives a real "+" and not
            // a space.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
                   hexDigitValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter "A". The index moves by two here and once
            // more in the loop. A cut-off or invalid escape, as in "100%" or "%zz", goes to the
            // branch below.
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
        // Splitting comes before decoding, so an escaped "&" or "=" inside a value does not split
        // it.
        const std::string_view piece = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        if (piece.empty()) {
            continue;
        }
        const std::size_t eq = piece.find('=');
        // "a=b=c" gives the name "a" and the value "b=c"; a piece without "=" becomes a name with
        // an empty value.
        fields.emplace(formDecode(piece.substr(0, eq)), eq == std::string_view::npos
                                                            ? std::string{}
                                                            : formDecode(piece.substr(eq + 1)));
    }
    return fields;
}

}  // namespace ch::server
