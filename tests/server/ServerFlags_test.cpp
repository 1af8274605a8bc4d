/*
 * Checks how a command line turns into server settings, and which message comes back when it is
 * refused. A small helper hands each argument list to the parser, whose answer is a variant:
 * either the filled-in flags or a text saying what is wrong. The first test takes accepted lists
 * and compares the resulting fields, the second walks a table of refused lists and looks for a
 * telling part of the message. No server is started.
 */
#include "server/ServerFlags.h"

#include <gtest/gtest.h>

#include <vector>

namespace ch::server {
namespace {

// The views point at string literals, which outlive the call, so a result that kept them would not
// dangle.
std::variant<ServerFlags, std::string> parse(std::vector<std::string_view> args) {
    return parseServerFlags(args);
}

TEST(ServerFlags, ReadsEveryFlag) {
    const auto parsed = parse({"--listen", "[::1]:9000", "--redis", "cache.internal:6380", "--cert",
                               "c.pem", "--key", "k.pem", "--rate-limit", "0", "--threads", "4"});
    // Ends the test on a refusal, since std::get of the absent alternative would throw below. The
    // streamed message is evaluated when the check fails, which is when the string is there.
    ASSERT_TRUE(std::holds_alternative<ServerFlags>(parsed)) << std::get<std::string>(parsed);
    const ServerOptions& options = std::get<ServerFlags>(parsed).options;
    EXPECT_EQ(options.host, "::1");
    EXPECT_EQ(options.port, 9000);
    // Must be an ASSERT, because the next lines dereference it.
    ASSERT_TRUE(options.redis);
    EXPECT_EQ(options.redis->endpoint.host, "cache.internal");
    EXPECT_EQ(options.redis->endpoint.port, 6380);
    EXPECT_EQ(options.certFile, "c.pem");
    EXPECT_EQ(options.keyFile, "k.pem");
    // Zero is accepted here, while the table below has -1 refused.
    EXPECT_EQ(options.rateLimit, 0.0);
    EXPECT_EQ(options.threads, 4);

    const auto limits = parse({"--new-names-per-day", "5", "--new-names-per-day-per-group", "0",
                               "--reclaim-days", "7", "--storage-timeout", "3", "--group-prefix-v4",
                               "16", "--group-prefix-v6", "56", "--file-rate", "8"});
    ASSERT_TRUE(std::holds_alternative<ServerFlags>(limits)) << std::get<std::string>(limits);
    const ServerOptions& set = std::get<ServerFlags>(limits).options;
    EXPECT_EQ(set.newNamesPerDay, 5);
    EXPECT_EQ(set.newNamesPerDayPerGroup, 0);
    // The flag counts days and the field seconds: 7 becomes 604800.
    EXPECT_EQ(set.reclaimAfterSeconds, 7 * 24 * 3600);
    EXPECT_EQ(set.storageSeconds, 3);
    EXPECT_EQ(set.groupPrefixV4, 16);
    EXPECT_EQ(set.groupPrefixV6, 56);
    // The flag counts units of 1024 * 1024 bytes, so 8 becomes 8388608.
    EXPECT_EQ(set.fileBytesPerSecond, 8.0 * 1024 * 1024);

    const auto runs =
        parse({"--ticket-key", "/etc/columnhop/ticket.key", "--accept-unverified", "--verifiers",
               "6", "--verdict-wait", "20", "--verify-queue", "50", "--claim-after", "30"});
    ASSERT_TRUE(std::holds_alternative<ServerFlags>(runs)) << std::get<std::string>(runs);
    const ServerOptions& judged = std::get<ServerFlags>(runs).options;
    EXPECT_EQ(judged.ticketKeyPath, "/etc/columnhop/ticket.key");
    EXPECT_TRUE(judged.acceptUnverified);
    EXPECT_EQ(judged.verifiers, 6);
    EXPECT_EQ(judged.verdictSeconds, 20);
    EXPECT_EQ(judged.queueCapacity, 50);
    EXPECT_EQ(judged.claimAfter, std::chrono::seconds(30));
    // --verifier is a switch without a value, --verifiers takes a number. The list names no ticket
    // key, so the path checked below is the default one.
    const auto verifier = parse({"--verifier", "--redis", "10.0.0.5:6379", "--verifiers", "4"});
    ASSERT_TRUE(std::holds_alternative<ServerFlags>(verifier)) << std::get<std::string>(verifier);
    EXPECT_TRUE(std::get<ServerFlags>(verifier).verifier);
    EXPECT_EQ(std::get<ServerFlags>(verifier).options.ticketKeyPath, "columnhop-scores.ticket-key");

    const auto defaults = parse({});
    ASSERT_TRUE(std::holds_alternative<ServerFlags>(defaults));
    EXPECT_EQ(std::get<ServerFlags>(defaults).options.host, "127.0.0.1");
    // Compared with zero instead of an exact rate, so the default may change but may not become 0.
    EXPECT_GT(std::get<ServerFlags>(defaults).options.rateLimit, 0.0);
    EXPECT_FALSE(std::get<ServerFlags>(defaults).options.acceptUnverified);
    EXPECT_FALSE(std::get<ServerFlags>(defaults).verifier);
}

TEST(ServerFlags, NamesTheWrongFlag) {
    const struct {
        std::vector<std::string_view> args;
        // A part of the expected message, so wording around it can change freely. Several rows sit
        // just outside a range, such as 33 where 0 to 32 is allowed.
        const char* said;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--listen"}, "--listen needs a value"},
        {{"--listen", "localhost:80"}, "numeric ADDR:PORT"},
        {{"--listen", "127.0.0.1"}, "numeric ADDR:PORT"},
        {{"--redis", "nohost"}, "--redis wants HOST:PORT"},
        {{"--rate-limit", "-1"}, "--rate-limit wants a whole number"},
        {{"--rate-limit", "ten"}, "--rate-limit wants a whole number"},
        {{"--threads", "0"}, "--threads wants a whole number"},
        {{"--group-prefix-v4", "33"}, "--group-prefix-v4 wants a whole number from 0 to 32"},
        {{"--reclaim-days", "soon"}, "--reclaim-days wants a whole number of days"},
        {{"--storage-timeout", "0"}, "--storage-timeout wants a whole number from 1 to 60"},
        {{"--cert", "c.pem"}, "--cert and --key go together"},
        {{"--db", "x.db", "--redis", "127.0.0.1:6379"}, "cannot go together"},
        {{"--verifier"}, "--verifier takes its runs from Redis"},
        {{"--verifiers", "-1"}, "--verifiers wants a whole number from 0 to 256"},
        {{"--verdict-wait", "0"}, "--verdict-wait wants a whole number from 1 to 60"},
        {{"--claim-after", "0"}, "--claim-after wants a whole number of seconds"},
        {{"--ticket-key", ""}, "--ticket-key needs a file name"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.args);
        // A list that is wrongly accepted ends the whole loop, while a wrong message below lets
        // the remaining rows run.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.said;
        EXPECT_NE(std::get<std::string>(parsed).find(c.said), std::string::npos)
            << std::get<std::string>(parsed);
    }
}

}  // namespace
}  // namespace ch::server
