#include "server/ServerFlags.h"

#include <gtest/gtest.h>

#include <vector>

namespace ch::server {
namespace {

std::variant<ServerFlags, std::string> parse(std::vector<std::string_view> args) {
    return parseServerFlags(args);
}

TEST(ServerFlags, ReadsEveryFlag) {
    const auto parsed = parse({"--listen", "[::1]:9000", "--redis", "cache.internal:6380", "--cert",
                               "c.pem", "--key", "k.pem", "--rate-limit", "0", "--threads", "4"});
    ASSERT_TRUE(std::holds_alternative<ServerFlags>(parsed)) << std::get<std::string>(parsed);
    const ServerOptions& options = std::get<ServerFlags>(parsed).options;
    EXPECT_EQ(options.host, "::1");
    EXPECT_EQ(options.port, 9000);
    ASSERT_TRUE(options.redis);
    EXPECT_EQ(options.redis->endpoint.host, "cache.internal");
    EXPECT_EQ(options.redis->endpoint.port, 6380);
    EXPECT_EQ(options.certFile, "c.pem");
    EXPECT_EQ(options.keyFile, "k.pem");
    EXPECT_EQ(options.rateLimit, 0.0);
    EXPECT_EQ(options.threads, 4);

    const auto defaults = parse({});
    ASSERT_TRUE(std::holds_alternative<ServerFlags>(defaults));
    EXPECT_EQ(std::get<ServerFlags>(defaults).options.host, "127.0.0.1");
    EXPECT_GT(std::get<ServerFlags>(defaults).options.rateLimit, 0.0);
}

TEST(ServerFlags, NamesTheWrongFlag) {
    const struct {
        std::vector<std::string_view> args;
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
        {{"--cert", "c.pem"}, "--cert and --key go together"},
        {{"--db", "x.db", "--redis", "127.0.0.1:6379"}, "cannot go together"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.said;
        EXPECT_NE(std::get<std::string>(parsed).find(c.said), std::string::npos)
            << std::get<std::string>(parsed);
    }
}

}  // namespace
}  // namespace ch::server
