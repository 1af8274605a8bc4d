#include "server/ScoreRules.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/net/FormEncoding.h"
#include "server/Endpoint.h"
#include "server/RateLimiter.h"

namespace ch::server {
namespace {

TEST(ScoreRules, UserNames) {
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"user123456789", true},
        {"Çağrı Işıl İnönü", true},  // Turkish letters are two bytes each
        {std::string(32, 'a'), true},
        {std::string(33, 'a'), false},
        {std::string(16, '\xC3'), false},  // lead bytes without follow-ups
        {"", false},
        {"a,b", false},
        {"a\nb", false},
        {"tab\there", false},
        {std::string("nul\0x", 5), false},
        {"del\x7F", false},
        {"c1\xC2\x85", false},    // U+0085, a C1 control
        {"over\xC0\xAF", false},  // overlong "/"
        {"surrogate\xED\xA0\x80", false},
        {"cut\xC4", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUserName(c.name), c.valid) << '"' << c.name << '"';
    }
}

// Characters that show nothing, or nothing agreed on, would let one row pass for another.
TEST(ScoreRules, UserNamesThatCouldPassForAnother) {
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"ali\u202E"
         "ce",
         false},  // right-to-left override
        {"ali\u200B"
         "ce",
         false},  // zero-width space
        {"ali\u200D"
         "ce",
         false},  // zero-width joiner
        {"\u2066"
         "alice",
         false},  // left-to-right isolate
        {"\uFEFF"
         "alice",
         false},                 // byte-order mark
        {"alice\u00AD", false},  // soft hyphen
        {"x\U000E0041", false},  // tag letter
        {"x\uE000", false},      // private use
        {"x\U000F0000", false},  // private use, plane 15
        {"x\u0378", false},      // unassigned
        {"x\uFFFF", false},      // noncharacter
        {"x\U0010FFFF", false},  // the last code point, a noncharacter
        // What the rules took before still goes.
        {"alice", true},
        {"e\u0301", true},             // a combining accent is a mark, not a format character
        {"\u0639\u0644\u064A", true},  // Arabic
        {"\u6F22\u5B57", true},        // CJK
        {"\U0001F600 smile", true},    // an emoji
        {"\u00A0nbsp", true},          // a no-break space is a space
        {"\U00020000", true},          // in a range of the data file (CJK extension B)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUserName(c.name), c.valid) << '"' << c.name << '"';
    }
}

TEST(ScoreRules, Scores) {
    const struct {
        const char* text;
        std::optional<std::int64_t> score;
    } cases[] = {
        {"0", 0},
        {"57", 57},
        {"57.0", 57},
        {"9999999", 9999999},
        {"1.234568E+07", 12345680},  // the general format of a float above seven digits
        {"1E+09", 1000000000},
        {"1e9", 1000000000},
        {"1.000001E+09", std::nullopt},
        {"1E+10", std::nullopt},
        {"-1", std::nullopt},
        {"12.5", std::nullopt},
        {"", std::nullopt},
        {" 57", std::nullopt},
        {"57 ", std::nullopt},
        {"57abc", std::nullopt},
        {"abc", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseScore(c.text), c.score) << '"' << c.text << '"';
    }
}

TEST(ScoreRules, FormBodiesReadAsTheirEncoderMeantThem) {
    using Fields = std::multimap<std::string, std::string>;
    const struct {
        const char* body;
        Fields fields;
    } cases[] = {
        {"action=GetScores", {{"action", "GetScores"}}},
        {"username=a=b&score=7", {{"username", "a=b"}, {"score", "7"}}},
        {"username= padded +name ", {{"username", " padded  name "}}},
        {"username=%C3%87a%C4%9Fr%C4%B1", {{"username", "Çağrı"}}},
        {"username=100%&x=%2&y=%zz", {{"username", "100%"}, {"x", "%2"}, {"y", "%zz"}}},
        {"a=1&&a=1&flag", {{"a", "1"}, {"a", "1"}, {"flag", ""}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseFormBody(c.body), c.fields) << c.body;
    }
    // What the game's own encoder writes comes back field for field.
    const std::vector<FormField> sent = {
        {"action", "AddScore"}, {"username", "A & B = C + 50% İş"}, {"score", "1E+09"}};
    const Fields back = parseFormBody(encodeForm(sent));
    ASSERT_EQ(back.size(), sent.size());
    for (const FormField& f : sent) {
        EXPECT_EQ(back.find(f.name)->second, f.value) << f.name;
    }
}

TEST(ScoreRules, KeysAreHashedWithSha256) {
    EXPECT_EQ(hashKey("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(isValidKey(""));
    EXPECT_FALSE(isValidKey(std::string(15, 'k')));
    EXPECT_TRUE(isValidKey(std::string(16, 'k')));
    EXPECT_TRUE(isValidKey(std::string(256, 'k')));
    EXPECT_FALSE(isValidKey(std::string(257, 'k')));
}

TEST(Endpoint, ParsesAndTellsLoopback) {
    EXPECT_EQ(parseEndpoint("127.0.0.1:8080")->port, 8080);
    EXPECT_EQ(parseEndpoint("[::1]:443")->host, "::1");
    EXPECT_EQ(parseEndpoint("redis.internal:6379")->host, "redis.internal");
    for (const char* bad :
         {"127.0.0.1", "::1:80", "[::1]80", ":80", "host:", "h:65536", "h:-1", "h:8o"}) {
        EXPECT_FALSE(parseEndpoint(bad)) << bad;
    }
    EXPECT_EQ((Endpoint{"::1", 80}).toString(), "[::1]:80");

    for (const char* loopback : {"127.0.0.1", "127.255.255.254", "::1", "::ffff:127.0.0.1"}) {
        EXPECT_TRUE(isLoopbackAddress(loopback)) << loopback;
    }
    for (const char* other : {"0.0.0.0", "::", "10.0.0.1", "128.0.0.1", "192.168.1.20", "localhost",
                              "::ffff:10.0.0.1"}) {
        EXPECT_FALSE(isLoopbackAddress(other)) << other;
    }
}

TEST(RateLimiter, BucketEmptiesAndRefills) {
    using namespace std::chrono_literals;
    RateLimiter limiter(4.0);  // 4 a second, a burst of 4
    const auto t0 = RateLimiter::Clock::time_point{} + 100s;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(limiter.allow("10.0.0.1", t0)) << i;
    }
    EXPECT_FALSE(limiter.allow("10.0.0.1", t0));
    EXPECT_TRUE(limiter.allow("10.0.0.2", t0)) << "each address has its own bucket";
    EXPECT_FALSE(limiter.allow("10.0.0.1", t0 + 200ms)) << "0.8 of a token is not one";
    EXPECT_TRUE(limiter.allow("10.0.0.1", t0 + 250ms));
    EXPECT_FALSE(limiter.allow("10.0.0.1", t0 + 250ms));
    // A long pause refills to the burst, never beyond it.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(limiter.allow("10.0.0.1", t0 + 60s)) << i;
    }
    EXPECT_FALSE(limiter.allow("10.0.0.1", t0 + 60s));

    RateLimiter off(0.0);
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(off.allow("10.0.0.1", t0));
    }
    EXPECT_EQ(RateLimiter::clientKey("2001:db8:1:2:3:4:5:6"), "2001:db8:1:2::/64");
    EXPECT_EQ(RateLimiter::clientKey("192.0.2.7"), "192.0.2.7");
}

}  // namespace
}  // namespace ch::server
