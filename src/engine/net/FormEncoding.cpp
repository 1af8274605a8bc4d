/*
 * Escapes form names and values byte by byte, then joins the pairs into one body; the separators
 * go in after the escaping, so a "&" inside a value becomes %26 and cannot split it.
 */
#include "engine/net/FormEncoding.h"

namespace ch {

namespace {

bool keptAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string encodeFormComponent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // A negative char would shift to a negative index; unsigned, byte 0xC3 gives 12 and 3, so
        // "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (keptAsIs(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string encodeForm(std::span<const FormField> fields) {
    std::string body;
    for (const FormField& field : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += encodeFormComponent(field.name);
        body += '=';
        body += encodeFormComponent(field.value);
    }
    return body;
}

}  // namespace ch
