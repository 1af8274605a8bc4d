#include "server/ServerFlags.h"

#include <charconv>
#include <optional>

#include "server/Endpoint.h"

namespace ch::server {

namespace {

std::optional<int> wholeNumber(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string serverUsage() {
    return "usage: columnhop-scores [options]\n"
           "  --listen ADDR:PORT   numeric address and port to serve (default 127.0.0.1:8080);\n"
           "                       plain HTTP only on loopback, HTTPS anywhere\n"
           "  --cert FILE          PEM certificate chain, serves HTTPS (with --key)\n"
           "  --key FILE           PEM private key of the certificate\n"
           "  --db FILE            SQLite file of the leaderboard (default columnhop-scores.db)\n"
           "  --redis HOST:PORT    keep the leaderboard in Redis instead, shared by servers\n"
           "  --rate-limit N       requests a second per client address (default 10, 0 = off)\n"
           "  --threads N          connection threads (default 16)\n"
           "  --help               this text\n";
}

std::variant<ServerFlags, std::string> parseServerFlags(std::span<const std::string_view> args) {
    ServerFlags flags;
    flags.options.port = 8080;
    flags.options.dbPath = "columnhop-scores.db";
    bool dbGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view flag = args[i];
        if (flag == "--help" || flag == "-h") {
            flags.help = true;
            continue;
        }
        if (flag != "--listen" && flag != "--cert" && flag != "--key" && flag != "--db" &&
            flag != "--redis" && flag != "--rate-limit" && flag != "--threads") {
            return "unknown option " + std::string(flag);
        }
        if (i + 1 >= args.size()) {
            return std::string(flag) + " needs a value";
        }
        const std::string_view value = args[++i];
        if (flag == "--listen") {
            const auto endpoint = parseEndpoint(value);
            if (!endpoint || !isNumericAddress(endpoint->host)) {
                return "--listen wants a numeric ADDR:PORT such as 127.0.0.1:8080 or "
                       "[::1]:8080, not \"" +
                       std::string(value) + "\"";
            }
            flags.options.host = endpoint->host;
            flags.options.port = endpoint->port;
        } else if (flag == "--redis") {
            const auto endpoint = parseEndpoint(value);
            if (!endpoint || endpoint->port == 0) {
                return "--redis wants HOST:PORT such as 127.0.0.1:6379, not \"" +
                       std::string(value) + "\"";
            }
            flags.options.redis = RedisOptions{*endpoint};
        } else if (flag == "--rate-limit" || flag == "--threads") {
            const bool threads = flag == "--threads";
            const auto number = wholeNumber(value, threads ? 1 : 0, threads ? 1024 : 1000000);
            if (!number) {
                return std::string(flag) +
                       (threads ? " wants a whole number from 1 to 1024"
                                : " wants a whole number from 0 to 1000000") +
                       ", not \"" + std::string(value) + "\"";
            }
            if (threads) {
                flags.options.threads = *number;
            } else {
                flags.options.rateLimit = *number;
            }
        } else if (value.empty()) {
            return std::string(flag) + " needs a file name";
        } else if (flag == "--cert") {
            flags.options.certFile = value;
        } else if (flag == "--key") {
            flags.options.keyFile = value;
        } else {
            flags.options.dbPath = value;
            dbGiven = true;
        }
    }
    if (dbGiven && flags.options.redis) {
        return "--db and --redis cannot go together: the leaderboard lives in one of them";
    }
    if (flags.options.certFile.empty() != flags.options.keyFile.empty()) {
        return "--cert and --key go together";
    }
    return flags;
}

}  // namespace ch::server
