// The rules of a user name that the game and the score server share (src/platform/protocol).

#include "platform/protocol/UserName.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/protocol/LeaderboardProtocol.h"

namespace ch::protocol {
namespace {

TEST(UserNameRules, PlainNamesOnly) {
    const struct {
        std::string name;
        bool plain;
    } cases[] = {
        {"user123456789", true},
        {"Çağrı Işıl İnönü", true},  // Turkish letters are two bytes each
        {std::string(kMaxUserNameBytes, 'a'), true},
        {std::string(kMaxUserNameBytes + 1, 'a'), false},
        {"", false},
        {"a,b", false},
        {"a\nb", false},
        {"del\x7F", false},
        {"c1\xC2\x85", false},    // U+0085, a C1 control
        {"over\xC0\xAF", false},  // overlong "/"
        {"cut\xC4", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPlainUserName(c.name), c.plain) << '"' << c.name << '"';
    }
}

}  // namespace
}  // namespace ch::protocol
