/*
 * Converts between bytes and unpadded base64url by regrouping 8-bit bytes and 6-bit letters,
 * highest bits first. Encoding works in groups of three bytes and then a shorter tail; decoding
 * streams letters through a small bit buffer and gives up at the first rule broken.
 */
#include "platform/protocol/Base64Url.h"

#include <array>

namespace ch::protocol {

namespace {
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Reverse of kLetters, built at compile time; -1 marks a byte that is no letter of the alphabet.
constexpr std::array<std::int8_t, 256> kValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) {
        values[static_cast<unsigned char>(kLetters[i])] = static_cast<std::int8_t>(i);
    }
    return values;
}();
}  // namespace

std::string Base64Url::encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Four letters per three bytes, rounded up: 4 bytes need 18 / 3 = 6 letters.
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) {
            text += kLetters[(v >> shift) & 63];
        }
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        // One byte left makes two letters and two make three; the unused low bits are zero, as
        // decode demands.
        const std::uint32_t v =
            (bytes[i] << 16) | (left == 2 ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0u);
        text += kLetters[(v >> 18) & 63];
        text += kLetters[(v >> 12) & 63];
        if (left == 2) {
            text += kLetters[(v >> 6) & 63];
        }
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> Base64Url::decode(std::string_view text,
                                                           std::size_t maxBytes) {
    // A lone last letter carries 6 bits, too few for a byte. The size is worked out before
    // allocating: 7 letters give 3 + 2 = 5 bytes.
    if (text.size() % 4 == 1 ||
        text.size() / 4 * 3 + (text.size() % 4 == 0 ? 0 : text.size() % 4 - 1) > maxBytes) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const std::int8_t v = kValues[static_cast<unsigned char>(c)];
        if (v < 0) {
            return std::nullopt;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> held));
            // Keeps just the bits not yet written. For "QUI", 16 and 20 give 1044: byte 65 goes
            // out and 4 stays; 8 then makes 264, giving byte 66 and remainder 0.
            bits &= (1u << held) - 1;
        }
    }
    // What is left over must be zeros, so one text stands for one byte string.
    if (bits != 0) {
        return std::nullopt;
    }
    return out;
}

}  // namespace ch::protocol
