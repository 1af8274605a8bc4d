#include "server/NameRules.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <stdexcept>

#include "platform/protocol/LeaderboardProtocol.h"
#include "platform/protocol/UserName.h"

namespace ch::server {

namespace {

constexpr std::string_view kMalformed =
    "user name must be 1 to 32 bytes, without commas or control characters";
constexpr std::string_view kInvisible =
    "user name holds a character that shows nothing or is not assigned";
constexpr std::string_view kPadded = "user name must not begin or end with a blank";
constexpr std::string_view kBlank = "user name must show a letter, a digit or a sign";
constexpr std::string_view kTooLong = "user name is over 32 bytes in its normal form";

// A character that shows nothing, or nothing agreed on, and so could make one row pass for
// another ("ali" + U+202E + "ce" beside "alice").
bool isInvisible(UChar32 c) {
    switch (u_charType(c)) {
        case U_FORMAT_CHAR:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_SURROGATE:
        case U_CONTROL_CHAR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            break;
    }
    // The Hangul fillers are letters that draw nothing, in every font.
    return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
}

// A character that shows as empty space or as nothing: white space, the characters Unicode
// lets a renderer leave out (variation selectors, the combining grapheme joiner) and the
// braille blank.
bool isBlank(UChar32 c) {
    return u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           c == 0x2800;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

void NameRules::CloseChecker::operator()(USpoofChecker* checker) const {
    uspoof_close(checker);
}

NameRules::NameRules() {
    UErrorCode status = U_ZERO_ERROR;
    checker_.reset(uspoof_open(&status));
    icu::Normalizer2::getNFKCInstance(status);
    icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status) || !checker_) {
        throw std::runtime_error(std::string("ICU's spoof checker cannot start: ") +
                                 u_errorName(status));
    }
}

NameRules::~NameRules() = default;

std::variant<CheckedName, std::string_view> NameRules::check(std::string_view posted) const {
    if (!protocol::isPlainUserName(posted)) {
        return kMalformed;
    }
    const icu::UnicodeString raw = icu::UnicodeString::fromUTF8(posted);
    for (int32_t i = 0; i < raw.length(); i = raw.moveIndex32(i, 1)) {
        if (isInvisible(raw.char32At(i))) {
            return kInvisible;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString normal =
        icu::Normalizer2::getNFKCInstance(status)->normalize(raw, status);
    if (U_FAILURE(status) || normal.isEmpty()) {
        return kMalformed;
    }
    bool shows = false;
    for (int32_t i = 0; i < normal.length(); i = normal.moveIndex32(i, 1)) {
        const UChar32 c = normal.char32At(i);
        shows = shows || !isBlank(c);
        if (isInvisible(c)) {
            return kInvisible;  // in case the normal form brings one in
        }
    }
    if (!shows) {
        return kBlank;
    }
    if (isBlank(normal.char32At(0)) || isBlank(normal.char32At(normal.length() - 1))) {
        return kPadded;
    }
    CheckedName checked{utf8(normal), skeletonOf(posted)};
    if (checked.name.size() > protocol::kMaxUserNameBytes) {
        return kTooLong;
    }
    if (checked.skeleton.empty()) {
        return kMalformed;
    }
    return checked;
}

std::string NameRules::skeletonOf(std::string_view name) const {
    // Case folding with the compatibility form first, which also drops the characters a
    // renderer may leave out; then the confusables, so that lookalikes meet.
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString folded = icu::Normalizer2::getNFKCCasefoldInstance(status)->normalize(
        icu::UnicodeString::fromUTF8(name), status);
    icu::UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(checker_.get(), 0, folded, skeleton, &status);
    if (U_FAILURE(status)) {
        return {};
    }
    return utf8(skeleton);
}

}  // namespace ch::server
