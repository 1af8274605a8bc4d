/*
 * Exercises a ticket key from its file to its verdicts: a key is opened or built from bytes,
 * issues tickets as text, and checks that text back into either a run ticket or a string saying
 * why it was refused. The time is an argument of both issuing and checking, so expiry and clock
 * skew are tested without waiting. The key file tests work in temporary folders; the others build
 * keys in memory.
 */
#include "server/TicketKey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "platform/protocol/Base64Url.h"
#include "server/ScoreRules.h"
#include "server/ServerTestSupport.h"

namespace ch::server {
namespace {

// Falls in day 20833, 28800 seconds after its midnight (20833 * 86400 = 1799971200), so checking a
// minute later stays within the same day.
constexpr std::int64_t kNow = 1'800'000'000;  // seconds since 1970

// Fills the whole secret with one byte, so equal fills give equal keys and different fills
// different ones, with no file involved.
TicketKey keyOf(std::uint8_t fill) {
    std::array<std::uint8_t, TicketKey::kBytes> secret{};
    secret.fill(fill);
    return TicketKey(secret);
}

TEST(TicketKey, IsMadeAtTheFirstStartForTheOwnerAloneAndReadAgainAfter) {
    test::TempDir dir;
    const std::string path = dir.file("ticket.key");
    std::string why;
    const auto made = TicketKey::open(path, why);
    ASSERT_TRUE(made) << why;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text.size(), 64u);
    // A second server on the file takes the same key: its tickets are good at the first.
    const auto again = TicketKey::open(path, why);
    ASSERT_TRUE(again) << why;
    const std::string ticket = made->issue(protocol::Board::AllTime, kNow);
    EXPECT_TRUE(std::holds_alternative<protocol::RunTicket>(again->check(ticket, kNow)));
    EXPECT_EQ(made->daySeed(dayOf(kNow)), again->daySeed(dayOf(kNow)));
}

TEST(TicketKey, RefusesAFileOthersMayReadOrThatHoldsNoKey) {
    test::TempDir dir;
    const std::string loose = dir.file("loose.key");
    // The text is 64 valid hex digits, so only the mode can be at fault. The temporary stream
    // closes at the end of the statement, before the mode is set.
    std::ofstream(loose) << std::string(64, 'a') << "\n";
    chmod(loose.c_str(), 0644);
    std::string why;
    EXPECT_FALSE(TicketKey::open(loose, why));
    EXPECT_NE(why.find("may be read by others (mode 644)"), std::string::npos) << why;
    const std::string odd = dir.file("odd.key");
    std::ofstream(odd) << "not a key\n";
    // With the mode in order, the refusal has to come from the content.
    chmod(odd.c_str(), 0600);
    EXPECT_FALSE(TicketKey::open(odd, why));
    EXPECT_NE(why.find("64 hex digits"), std::string::npos) << why;
    EXPECT_FALSE(TicketKey::open(dir.file("no/such/folder/key"), why));
    EXPECT_FALSE(why.empty());
}

TEST(TicketKey, ATicketSaysItsBoardSeedAndTimeUnderItsSignature) {
    const TicketKey key = keyOf(7);
    const auto today = key.check(key.issue(protocol::Board::Daily, kNow), kNow + 60);
    ASSERT_TRUE(std::holds_alternative<protocol::RunTicket>(today));
    const protocol::RunTicket& daily = std::get<protocol::RunTicket>(today);
    EXPECT_EQ(daily.board, protocol::Board::Daily);
    EXPECT_EQ(daily.seed, key.daySeed(dayOf(kNow)));
    // The ticket was checked at kNow + 60, so this holds only if the time of issue is carried in
    // the ticket.
    EXPECT_EQ(daily.issued, static_cast<std::uint64_t>(kNow));
    EXPECT_EQ(boardOf(daily), BoardId{dayOf(kNow)});
    // All-time courses and nonces are drawn afresh for each ticket.
    std::set<std::uint64_t> seeds;
    std::set<std::string> nonces;
    for (int i = 0; i < 50; ++i) {
        const auto t = key.check(key.issue(protocol::Board::AllTime, kNow), kNow);
        ASSERT_TRUE(std::holds_alternative<protocol::RunTicket>(t));
        seeds.insert(std::get<protocol::RunTicket>(t).seed);
        nonces.insert(hexOf(std::get<protocol::RunTicket>(t).nonce));
        EXPECT_EQ(boardOf(std::get<protocol::RunTicket>(t)), BoardId{});
    }
    // A set drops duplicates, so a size of 50 means that no two draws were equal.
    EXPECT_EQ(seeds.size(), 50u);
    EXPECT_EQ(nonces.size(), 50u);
    // Each day has its course, and another key lays other ones.
    EXPECT_NE(key.daySeed(100), key.daySeed(101));
    EXPECT_NE(key.daySeed(100), keyOf(8).daySeed(100));
}

TEST(TicketKey, RefusesEveryEditAnotherKeysTicketsAndOnesOutOfTime) {
    const TicketKey key = keyOf(7);
    const std::string ticket = key.issue(protocol::Board::AllTime, kNow);
    // 66 bytes are 528 bits, which fill 88 characters of six bits exactly, with no padding or
    // spare bits.
    ASSERT_EQ(ticket.size(), 88u);
    const auto bytes = *protocol::Base64Url::decode(ticket, 66);
    // Any bit of any byte changed: a seed, a time, a board, the nonce or the signature.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        auto edited = bytes;
        // Flipping one bit always changes the byte, and the fresh copy keeps each edit apart from
        // the others.
        edited[at] ^= 0x10;
        const auto checked = key.check(protocol::Base64Url::encode(edited), kNow);
        EXPECT_TRUE(std::holds_alternative<std::string>(checked)) << "byte " << at;
    }
    struct Case {
        std::string text;
        std::int64_t now;
        const char* says;
    };
    // The times lie one second beyond each limit, and the cut and lengthened texts miss the 88
    // characters by one.
    const Case cases[] = {
        {keyOf(8).issue(protocol::Board::AllTime, kNow), kNow, "not signed by this server"},
        {ticket, kNow + TicketKey::kLifetime + 1, "expired"},
        {ticket, kNow - TicketKey::kClockSkew - 1, "issued later than now"},
        {ticket.substr(0, 87), kNow, "not a run ticket"},
        {ticket + "A", kNow, "not a run ticket"},
        {"", kNow, "not a run ticket"},
    };
    for (const Case& c : cases) {
        const auto checked = key.check(c.text, c.now);
        ASSERT_TRUE(std::holds_alternative<std::string>(checked)) << c.says;
        EXPECT_NE(std::get<std::string>(checked).find(c.says), std::string::npos)
            << std::get<std::string>(checked);
    }
    // A ticket exactly kLifetime old still passes; with the expired case above, this pins the
    // limit to the second.
    EXPECT_TRUE(std::holds_alternative<protocol::RunTicket>(
        key.check(ticket, kNow + TicketKey::kLifetime)));
}

TEST(TicketKey, DaysTurnAtMidnightUtc) {
    EXPECT_EQ(dayOf(0), 0);
    EXPECT_EQ(dayOf(86399), 0);
    EXPECT_EQ(dayOf(86400), 1);
    // Division that truncates toward zero would put this second in day 0; days before 1970 must
    // round down.
    EXPECT_EQ(dayOf(-1), -1);
}

}  // namespace
}  // namespace ch::server
