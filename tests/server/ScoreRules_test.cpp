/*
 * Unit tests for the pieces that decide what a request may do before it reaches the table: reading
 * scores and form bodies, checking and hashing keys, parsing endpoints, and the limits on
 * requests, bytes and connections. Most are tables of input and expected result, so a new edge
 * case is usually one more row. The limiter is handed its time by the caller, so refills are
 * checked exactly and without sleeping. In the connection tests, addresses first pass through
 * AddressGroups, whose address and group keys are what ConnectionCounter counts by.
 */
#include "server/ScoreRules.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/net/FormEncoding.h"
#include "server/AddressGroups.h"
#include "server/ConnectionCounter.h"
#include "server/Endpoint.h"
#include "server/RateLimiter.h"

namespace ch::server {
namespace {

// The whole text must be a whole number of zero or more, with nothing trimmed. Exponents are
// worked out first: "1.234568E+07" gives 12345680. "1E+09" passes while "1.000001E+09", which is
// 1000001000, is refused for its size.
TEST(ScoreRules, Scores) {
    const struct {
        const char* text;
        // An empty optional means refused, which the comparison keeps apart from an accepted score
        // of 0.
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

// Pairs split at their first '=', so "username=a=b" keeps "a=b". A '+' becomes a blank, a broken
// escape such as "%zz" stays as written, empty pairs are skipped and a name without '=' gets an
// empty value. Repeated names are all kept, hence the multimap.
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
    // The loop below looks up only what was sent, so this count is what catches an extra field,
    // such as one made by an unescaped '&' in the name.
    ASSERT_EQ(back.size(), sent.size());
    for (const FormField& f : sent) {
        EXPECT_EQ(back.find(f.name)->second, f.value) << f.name;
    }
}

// The hash is written as 64 lowercase hex digits. A key may be 16 to 256 characters long, both
// ends included.
TEST(ScoreRules, KeysAreHashedWithSha256) {
    EXPECT_EQ(hashKey("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(isValidKey(""));
    EXPECT_FALSE(isValidKey(std::string(15, 'k')));
    EXPECT_TRUE(isValidKey(std::string(16, 'k')));
    EXPECT_TRUE(isValidKey(std::string(256, 'k')));
    EXPECT_FALSE(isValidKey(std::string(257, 'k')));
}

// An IPv6 host needs brackets to set its colons apart from the port's; they are dropped from the
// stored host and put back by toString().
TEST(Endpoint, ParsesAndTellsLoopback) {
    EXPECT_EQ(parseEndpoint("127.0.0.1:8080")->port, 8080);
    EXPECT_EQ(parseEndpoint("[::1]:443")->host, "::1");
    EXPECT_EQ(parseEndpoint("redis.internal:6379")->host, "redis.internal");
    // Each entry breaks one rule: no port, IPv6 without brackets, no colon after the bracket, an
    // empty host or port, a port above 65535 or below zero, and a letter among the digits.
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
    // The refusal at 200 ms cost nothing: 0.8 of a token was kept, and 50 ms more at 4 a second
    // brings it to exactly 1.
    EXPECT_TRUE(limiter.allow("10.0.0.1", t0 + 250ms));
    EXPECT_FALSE(limiter.allow("10.0.0.1", t0 + 250ms));
    // A long pause refills to the burst, never beyond it.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(limiter.allow("10.0.0.1", t0 + 60s)) << i;
    }
    EXPECT_FALSE(limiter.allow("10.0.0.1", t0 + 60s));

    // A rate of 0 turns the limit off.
    RateLimiter off(0.0);
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(off.allow("10.0.0.1", t0));
    }
    // IPv6 clients are counted by their /64, since one host can commonly use any address within
    // it; IPv4 clients are counted singly.
    EXPECT_EQ(RateLimiter::clientKey("2001:db8:1:2:3:4:5:6"), "2001:db8:1:2::/64");
    EXPECT_EQ(RateLimiter::clientKey("192.0.2.7"), "192.0.2.7");

    // Bytes and names take several tokens at once, a part when that is all there is, and what
    // was not used goes back.
    RateLimiter bytes(1000.0, 4000.0);
    // take() returns how much it granted. Of 4000, 3000 go first, then the 1000 left, then none;
    // 500 given back and 1000 refilled in a second make the 1500 at the end.
    EXPECT_EQ(bytes.take("10.0.0.1", 3000, t0), 3000u);
    EXPECT_EQ(bytes.take("10.0.0.1", 3000, t0), 1000u);
    EXPECT_EQ(bytes.take("10.0.0.1", 1, t0), 0u);
    bytes.giveBack("10.0.0.1", 500);
    EXPECT_EQ(bytes.take("10.0.0.1", 3000, t0 + 1s), 1500u);
}

// The key names one client and the group its neighbourhood: by default the address itself and its
// /24 for IPv4, the /64 and /48 for IPv6.
TEST(AddressGroups, NeighboursShareAGroup) {
    const AddressGroups groups;
    const struct {
        const char* address;
        const char* key;
        const char* group;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7", "192.0.2.0/24"},
        {"192.0.2.250", "192.0.2.250", "192.0.2.0/24"},
        {"127.0.5.3", "127.0.5.3", "127.0.5.0/24"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64", "2001:db8:1::/48"},
        {"2001:db8:1:ff00::1", "2001:db8:1:ff00::/64", "2001:db8:1::/48"},
        {"::1", "::/64", "::/48"},
    };
    for (const auto& c : cases) {
        const ClientKeys keys = groups.keysOf(c.address);
        EXPECT_EQ(keys.address, c.key) << c.address;
        EXPECT_EQ(keys.group, c.group) << c.address;
    }
    // The arguments are the group prefix lengths, IPv4 first and then IPv6.
    const AddressGroups wide(16, 32);
    EXPECT_EQ(wide.keysOf("192.0.2.7").group, "192.0.0.0/16");
    EXPECT_EQ(wide.keysOf("2001:db8:1:2::9").group, "2001:db8::/32");
}

}  // namespace
}  // namespace ch::server

namespace ch::server {
namespace {

// The shares of the connections: per address, per group, in all; and while the server is
// crowded an address or group that holds an eighth of its share gets no more.
TEST(ConnectionCounter, SharesShrinkWhenCrowded) {
    // At most 16 connections per address, 32 per group and 64 in all.
    ConnectionCounter counter(ConnectionCounter::Limits{16, 32, 64, 0, 0});
    const AddressGroups groups;
    using Verdict = ConnectionCounter::Verdict;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(counter.open(groups.keysOf("10.0.0.1"), false, false).verdict, Verdict::Open);
    }
    EXPECT_EQ(counter.open(groups.keysOf("10.0.0.1"), false, false).verdict, Verdict::AddressFull);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(counter.open(groups.keysOf("10.0.0.2"), false, false).verdict, Verdict::Open);
    }
    EXPECT_EQ(counter.open(groups.keysOf("10.0.0.3"), false, false).verdict, Verdict::GroupFull);
    EXPECT_EQ(counter.open(groups.keysOf("10.0.0.3"), true, false).verdict, Verdict::Open)
        << "the trusted proxy has no share";
    // Each address lies in a /24 of its own, so neither share gets in the way: 32, the proxy's one
    // and these 15 make 48.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(counter.open(groups.keysOf("10.0." + std::to_string(i + 1) + ".9"), false, false)
                      .verdict,
                  Verdict::Open);
    }
    // 48 of 64 open: crowded. Two of its share of 16 (an eighth) and an address gets no more.
    EXPECT_EQ(counter.open(groups.keysOf("10.0.1.9"), false, false).verdict, Verdict::Open);
    EXPECT_EQ(counter.open(groups.keysOf("10.0.1.9"), false, false).verdict, Verdict::AddressFull);
    EXPECT_EQ(counter.open(groups.keysOf("10.9.9.9"), false, false).open, 50);
    counter.close(groups.keysOf("10.9.9.9"), false);
    EXPECT_EQ(counter.total(), 49u);
}

}  // namespace
}  // namespace ch::server
