/*
 * Turns the command-line arguments into a ServerOptions value or one line of error text. The
 * parser walks the arguments once, left to right: a flag other than the help ones takes the
 * argument after it as its value, the value is checked on the spot, and the first mistake ends the
 * parse. Rules that involve two flags wait until the loop is done, so the flags may come in either
 * order. Nothing is opened here: whether the address can be bound, or plain HTTP is allowed on it,
 * is settled in ServerCore::open.
 */
#include "server/ServerFlags.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

#include "server/Endpoint.h"

namespace ch::server {

namespace {

// Both limits are inclusive. std::from_chars skips no spaces and stops at the first character that
// is no digit, so the test on `end` is what rejects "10x"; a number too big for an int comes back
// as an error rather than wrapped.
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

// The defaults quoted here are plain text, not read from ServerOptions or from the parser, so a
// default changed there must be changed here too.
std::string serverUsage() {
    return "usage: columnhop-scores [options]\n"
           "  --listen ADDR:PORT   numeric address and port to serve (default 127.0.0.1:8080);\n"
           "                       plain HTTP only on loopback, HTTPS anywhere\n"
           "  --cert FILE          PEM certificate chain, serves HTTPS (with --key)\n"
           "  --key FILE           PEM private key of the certificate\n"
           "  --db FILE            SQLite file of the leaderboard (default columnhop-scores.db)\n"
           "  --redis HOST:PORT    keep the leaderboard in Redis instead, shared by servers\n"
           "  --rate-limit N       requests a second per client address (default 10, 0 = off)\n"
           "  --threads N          I/O threads (default: one per core)\n"
           "  --max-connections-per-address N\n"
           "                       open connections from one client address (default 32)\n"
           "  --max-connections N  open connections in all (default 4096)\n"
           "  --trusted-proxy ADDR numeric address of a load balancer whose X-Forwarded-For\n"
           "                       names the client\n"
           "  --allow-origin LIST  comma-separated origins whose pages may read the\n"
           "                       leaderboard (\"*\" for any)\n"
           "  --web-root DIR       serve the files of DIR to GET (the browser build)\n"
           "  --help               this text\n";
}

// The variant holds the error text when a flag is wrong, and none of the options read so far reach
// the caller. A flag given twice is no error: the later value replaces the earlier one.
std::variant<ServerFlags, std::string> parseServerFlags(std::span<const std::string_view> args) {
    ServerFlags flags;
    ServerOptions& options = flags.options;
    options.port = 8080;
    options.dbPath = "columnhop-scores.db";
    // dbPath already holds a default, so the path alone cannot tell whether --db was given; the
    // check against --redis at the end needs to know.
    bool dbGiven = false;
    // The whole-number flags: where each goes and what it may be.
    const struct {
        std::string_view flag;
        int lowest;
        int highest;
        // Points into the local `flags`, so a parsed number lands straight in the options; the
        // table is of use only within this call.
        int* into;
    } numbers[] = {
        {"--threads", 1, 1024, &options.threads},
        {"--max-connections-per-address", 1, 1000000, &options.maxConnectionsPerAddress},
        {"--max-connections", 1, 1000000, &options.maxConnections},
    };
    // Starts from the default because it is written back after the loop whether or not
    // --rate-limit was given.
    int rate = static_cast<int>(options.rateLimit);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view flag = args[i];
        if (flag == "--help" || flag == "-h") {
            // Help does not end the parse: the remaining arguments are still checked, so "--help
            // --bogus" reports the unknown option.
            flags.help = true;
            continue;
        }
        // A flag has to be listed here to be accepted at all. One that is listed but gets no
        // branch of its own below would fall through to the last else and be stored as the
        // database path.
        static constexpr std::string_view kValued[] = {"--listen",
                                                       "--cert",
                                                       "--key",
                                                       "--db",
                                                       "--redis",
                                                       "--rate-limit",
                                                       "--threads",
                                                       "--max-connections-per-address",
                                                       "--max-connections",
                                                       "--trusted-proxy",
                                                       "--allow-origin",
                                                       "--web-root"};
        if (std::find(std::begin(kValued), std::end(kValued), flag) == std::end(kValued)) {
            return "unknown option " + std::string(flag);
        }
        if (i + 1 >= args.size()) {
            return std::string(flag) + " needs a value";
        }
        // Steps over the value so that the loop does not read it as a flag. The value is taken as
        // it stands, even if it starts with dashes.
        const std::string_view value = args[++i];
        const auto number = std::find_if(std::begin(numbers), std::end(numbers),
                                         [&](const auto& n) { return n.flag == flag; });
        if (number != std::end(numbers) || flag == "--rate-limit") {
            // --rate-limit is not in the table, so for it `number` is the end iterator and must
            // not be dereferenced; each use of `number` below goes through isRate first. Its lower
            // limit is 0, which turns the limit off.
            const bool isRate = number == std::end(numbers);
            const int lowest = isRate ? 0 : number->lowest;
            const int highest = isRate ? 1000000 : number->highest;
            const auto parsed = wholeNumber(value, lowest, highest);
            if (!parsed) {
                return std::string(flag) + " wants a whole number from " + std::to_string(lowest) +
                       " to " + std::to_string(highest) + ", not \"" + std::string(value) + "\"";
            }
            *(isRate ? &rate : number->into) = *parsed;
        } else if (flag == "--listen") {
            const auto endpoint = parseEndpoint(value);
            // Port 0 is not refused here, unlike for --redis: binding to it lets the system pick a
            // free port, which ServerCore reads back from the acceptor.
            if (!endpoint || !isNumericAddress(endpoint->host)) {
                return "--listen wants a numeric ADDR:PORT such as 127.0.0.1:8080 or "
                       "[::1]:8080, not \"" +
                       std::string(value) + "\"";
            }
            options.host = endpoint->host;
            options.port = endpoint->port;
        } else if (flag == "--redis") {
            const auto endpoint = parseEndpoint(value);
            if (!endpoint || endpoint->port == 0) {
                return "--redis wants HOST:PORT such as 127.0.0.1:6379, not \"" +
                       std::string(value) + "\"";
            }
            options.redis = RedisOptions{*endpoint};
        } else if (flag == "--trusted-proxy") {
            if (!isNumericAddress(std::string(value))) {
                return "--trusted-proxy wants a numeric address such as 10.0.0.2, not \"" +
                       std::string(value) + "\"";
            }
            options.trustedProxy = value;
        } else if (flag == "--allow-origin") {
            options.allowedOrigins.clear();
            // The `<=` gives an empty value, or the end after a trailing comma, one more round,
            // which then fails as an empty origin. For "*," the first round takes "*" and sets
            // `at` to 2, the size, and the second finds nothing there. Without a trailing comma
            // `at` ends at size + 1 and the loop stops.
            for (std::size_t at = 0; at <= value.size();) {
                const std::size_t comma = std::min(value.find(',', at), value.size());
                const std::string_view origin = value.substr(at, comma - at);
                if (origin.empty() || (origin != "*" && !origin.starts_with("http://") &&
                                       !origin.starts_with("https://"))) {
                    return "--allow-origin wants \"*\" or origins such as "
                           "https://game.example, not \"" +
                           std::string(value) + "\"";
                }
                options.allowedOrigins.emplace_back(origin);
                at = comma + 1;
            }
        } else if (value.empty()) {
            // The flags left at this point all take a path. An empty one has to be refused here,
            // since an empty certFile, keyFile or webRoot counts as not given later on.
            return std::string(flag) +
                   (flag == "--web-root" ? " needs a folder" : " needs a file name");
        } else if (flag == "--cert") {
            options.certFile = value;
        } else if (flag == "--key") {
            options.keyFile = value;
        } else if (flag == "--web-root") {
            options.webRoot = value;
        } else {
            options.dbPath = value;
            dbGiven = true;
        }
    }
    options.rateLimit = rate;
    if (dbGiven && options.redis) {
        return "--db and --redis cannot go together: the leaderboard lives in one of them";
    }
    // True when exactly one of the two is set; both or neither is fine.
    if (options.certFile.empty() != options.keyFile.empty()) {
        return "--cert and --key go together";
    }
    return flags;
}

}  // namespace ch::server
