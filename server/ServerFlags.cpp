/*
 * Turns the command-line arguments into a ServerFlags, or into a message saying what is wrong with
 * them, and writes the usage text from the same tables that drive the parsing. Arguments are read
 * from left to right into one Reading: switches are matched first, then flags that take the next
 * argument as their value, through a range-checked number table or a reader function for each
 * flag. The first problem ends the parsing and its text goes back to the caller. Rules that span
 * several flags are checked after the last argument, so the order in which flags are given does
 * not matter to them.
 */
#include "server/ServerFlags.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

#include "server/Endpoint.h"

namespace ch::server {

namespace {

// What reading the flags builds up besides the options.
struct Reading {
    ServerFlags flags;
    // Set when --db appears on the command line. The path cannot tell, because parseServerFlags
    // fills dbPath with a default before it reads any flag.
    bool dbGiven = false;
};

using Problem = std::optional<std::string>;

// Accepts the text only if all of it is one decimal number within the inclusive range. from_chars
// stops at the first character it cannot use, so comparing its end with the end of the text is
// what refuses "12x". It also takes no leading space or plus sign, and a number too big for an int
// comes back as an error instead of wrapping.
std::optional<int> wholeNumber(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

// A flag whose value is a whole number in a range, kept in a field of the options.
struct NumberFlag {
    // An entry in kNumberFlags is enough to add a flag: takesValue, readFlag and serverUsage all
    // go through that table.
    std::string_view name;
    // A line break in the help starts a new aligned line in the usage text. A default named here
    // is only text and must be kept in step with the value the field really starts with.
    std::string_view help;
    int lowest;
    int highest;
    // Says which option readFlag stores the number in. Only plain int fields fit; a value that
    // needs converting or has another type goes through a ValueFlag reader.
    int ServerOptions::*field;
};

const NumberFlag kNumberFlags[] = {
    {"--threads", "I/O threads (default: one per core)", 1, 1024, &ServerOptions::threads},
    {"--max-connections-per-address", "open connections from one client address (default 32)", 1,
     1000000, &ServerOptions::maxConnectionsPerAddress},
    {"--max-connections", "open connections in all (default 4096)", 1, 1000000,
     &ServerOptions::maxConnections},
    {"--max-connections-per-group", "open connections from one group of addresses (default 256)", 1,
     1000000, &ServerOptions::maxConnectionsPerGroup},
    {"--max-handshakes", "TLS handshakes in progress in all (default 1024)", 1, 1000000,
     &ServerOptions::maxHandshakes},
    {"--max-handshakes-per-group",
     "TLS handshakes in progress from one group of addresses\n(default 64)", 1, 1000000,
     &ServerOptions::maxHandshakesPerGroup},
    {"--handshake-timeout", "seconds a TLS handshake may take (default 3)", 1, 60,
     &ServerOptions::handshakeSeconds},
    {"--head-timeout", "seconds a request's head may take from its first byte\n(default 3)", 1, 60,
     &ServerOptions::headSeconds},
    {"--storage-timeout", "seconds a request waits for the storage before 503 (default 2)", 1, 60,
     &ServerOptions::storageSeconds},
    {"--storage-threads", "threads that make the storage calls (default 8)", 1, 256,
     &ServerOptions::storageThreads},
    {"--new-names-per-day", "new names one client address may claim a day (default 20,\n0 = off)",
     0, 1000000, &ServerOptions::newNamesPerDay},
    {"--new-names-per-day-per-group",
     "new names one group of addresses may claim a day\n(default 200, 0 = off)", 0, 1000000,
     &ServerOptions::newNamesPerDayPerGroup},
    {"--group-prefix-v4", "leading bits of an IPv4 address that make its group (default 24)", 0, 32,
     &ServerOptions::groupPrefixV4},
    {"--group-prefix-v6", "leading bits of an IPv6 address that make its group (default 48)", 0,
     128, &ServerOptions::groupPrefixV6},
    {"--verifiers", "verifier processes to run, each playing one replay at a\ntime (default 2)", 0,
     256, &ServerOptions::verifiers},
    {"--verdict-wait",
     "seconds a post waits for its run's verdict before 202\n(default 8; posting it again "
     "later answers it)",
     1, 60, &ServerOptions::verdictSeconds},
    {"--verify-queue", "runs queued or being verified at most; more get 503\n(default 256)", 1,
     1000000, &ServerOptions::queueCapacity},
};

// A flag without a value, setting a field of the flags or of the options.
struct Switch {
    std::string_view name;
    std::string_view help;
    // Exactly one of the two pointers must be set. parseServerFlags tests this one and, when it is
    // null, uses the other without a test.
    bool ServerFlags::*flag;
    bool ServerOptions::*option;
};

const Switch kSwitches[] = {
    {"--accept-unverified",
     "take plain scores above 0 as posted, for clients from\nbefore replays (default: only runs "
     "played again)",
     nullptr, &ServerOptions::acceptUnverified},
    {"--verifier", "verify runs from the Redis queue only (with --redis);\nserve nothing",
     &ServerFlags::verifier, nullptr},
};

// The host must be an address in numbers, so a name such as localhost is refused. Unlike
// readRedis, this reader has no check of its own against port 0, which a listening socket takes as
// a request for a free port.
Problem readListen(Reading& reading, std::string_view value) {
    const auto endpoint = parseEndpoint(value);
    if (!endpoint || !isNumericAddress(endpoint->host)) {
        return "--listen wants a numeric ADDR:PORT such as 127.0.0.1:8080 or [::1]:8080, not \"" +
               std::string(value) + "\"";
    }
    reading.flags.options.host = endpoint->host;
    reading.flags.options.port = endpoint->port;
    return std::nullopt;
}

// The host may be a name here, but port 0 is refused because nothing can be connected to there.
// Setting the optional is also what tells checkTogether and parseServerFlags that Redis was
// chosen.
Problem readRedis(Reading& reading, std::string_view value) {
    const auto endpoint = parseEndpoint(value);
    if (!endpoint || endpoint->port == 0) {
        return "--redis wants HOST:PORT such as 127.0.0.1:6379, not \"" + std::string(value) + "\"";
    }
    reading.flags.options.redis = RedisOptions{*endpoint};
    return std::nullopt;
}

Problem readRateLimit(Reading& reading, std::string_view value) {
    const auto rate = wholeNumber(value, 0, 1000000);
    if (!rate) {
        return "--rate-limit wants a whole number from 0 to 1000000, not \"" + std::string(value) +
               "\"";
    }
    reading.flags.options.rateLimit = *rate;
    return std::nullopt;
}

Problem readFileRate(Reading& reading, std::string_view value) {
    const auto rate = wholeNumber(value, 0, 100000);
    if (!rate) {
        return "--file-rate wants a whole number of MiB a second from 0 to 100000, not \"" +
               std::string(value) + "\"";
    }
    // The double factors make the whole product a double: 32 gives 33554432 bytes a second, and
    // the top value of 100000 gives 104857600000, which a 32-bit int could not hold.
    reading.flags.options.fileBytesPerSecond = *rate * 1024.0 * 1024.0;
    return std::nullopt;
}

Problem readReclaimDays(Reading& reading, std::string_view value) {
    const auto days = wholeNumber(value, 0, 36500);
    if (!days) {
        return "--reclaim-days wants a whole number of days from 0 to 36500, not \"" +
               std::string(value) + "\"";
    }
    // Widened before multiplying, since 36500 days are 3153600000 seconds, more than a 32-bit int
    // holds. The default of 30 days named in the help would be 2592000.
    reading.flags.options.reclaimAfterSeconds = std::int64_t{*days} * 24 * 3600;
    return std::nullopt;
}

Problem readTrustedProxy(Reading& reading, std::string_view value) {
    if (!isNumericAddress(std::string(value))) {
        return "--trusted-proxy wants a numeric address such as 10.0.0.2, not \"" +
               std::string(value) + "\"";
    }
    reading.flags.options.trustedProxy = value;
    return std::nullopt;
}

Problem readAllowOrigin(Reading& reading, std::string_view value) {
    auto& origins = reading.flags.options.allowedOrigins;
    // A repeated flag replaces the earlier list, as it does for flags with a single value, instead
    // of adding to it.
    origins.clear();
    for (std::size_t at = 0; at <= value.size();) {
        // With no comma left, find returns npos, and min turns that into the end of the text so
        // that the last origin is cut like the others.
        const std::size_t comma = std::min(value.find(',', at), value.size());
        const std::string_view origin = value.substr(at, comma - at);
        // Spaces are not trimmed, so an origin after a comma and a space fails the prefix test.
        if (origin.empty() ||
            (origin != "*" && !origin.starts_with("http://") && !origin.starts_with("https://"))) {
            return "--allow-origin wants \"*\" or origins such as https://game.example, not \"" +
                   std::string(value) + "\"";
        }
        origins.emplace_back(origin);
        at = comma + 1;
    }
    return std::nullopt;
}

// The flags that name a file.
template <std::string ServerOptions::*Field>
Problem readFile(Reading& reading, std::string_view value) {
    // The message leaves out the flag's name, because one template serves several flags; readFlag
    // puts the name in front.
    if (value.empty()) {
        return std::string("needs a file name");
    }
    reading.flags.options.*Field = value;
    return std::nullopt;
}

Problem readDb(Reading& reading, std::string_view value) {
    reading.dbGiven = true;
    return readFile<&ServerOptions::dbPath>(reading, value);
}

Problem readClaimAfter(Reading& reading, std::string_view value) {
    const auto seconds = wholeNumber(value, 1, 3600);
    if (!seconds) {
        return "--claim-after wants a whole number of seconds from 1 to 3600, not \"" +
               std::string(value) + "\"";
    }
    reading.flags.options.claimAfter = std::chrono::seconds(*seconds);
    return std::nullopt;
}

Problem readWebRoot(Reading& reading, std::string_view value) {
    if (value.empty()) {
        return std::string("needs a folder");
    }
    reading.flags.options.webRoot = value;
    return std::nullopt;
}

// A flag with a value of its own kind, read by `read`.
struct ValueFlag {
    std::string_view name;
    std::string_view value;
    std::string_view help;
    // Returns nothing on success. A message that starts with "--" is shown as it is, and readFlag
    // puts the flag's name before any other.
    Problem (*read)(Reading&, std::string_view);
};

const ValueFlag kValueFlags[] = {
    {"--listen", "ADDR:PORT",
     "numeric address and port to serve (default 127.0.0.1:8080);\n"
     "plain HTTP only on loopback, HTTPS anywhere",
     readListen},
    {"--cert", "FILE", "PEM certificate chain, serves HTTPS (with --key)",
     readFile<&ServerOptions::certFile>},
    {"--key", "FILE", "PEM private key of the certificate", readFile<&ServerOptions::keyFile>},
    {"--db", "FILE", "SQLite file of the leaderboard (default columnhop-scores.db)", readDb},
    {"--redis", "HOST:PORT", "keep the leaderboard in Redis instead, shared by servers", readRedis},
    {"--rate-limit", "N", "requests a second per client address (default 10, 0 = off)",
     readRateLimit},
    {"--trusted-proxy", "ADDR",
     "numeric address of a load balancer whose X-Forwarded-For\nnames the client",
     readTrustedProxy},
    {"--allow-origin", "LIST",
     "comma-separated origins whose pages may read the\nleaderboard (\"*\" for any)",
     readAllowOrigin},
    {"--web-root", "DIR", "serve the files of DIR to GET (the browser build)", readWebRoot},
    {"--reclaim-days", "N",
     "days after which a name never posted above 0 may be\nclaimed by another install "
     "(default 30, 0 = never)",
     readReclaimDays},
    {"--file-rate", "N",
     "MiB a second of file replies one client address may take\n(default 32, 0 = off)",
     readFileRate},
    {"--ticket-key", "FILE",
     "the key of run tickets, made at the first start (default:\nbeside --db); servers on one "
     "Redis share one",
     readFile<&ServerOptions::ticketKeyPath>},
    {"--claim-after", "N",
     "with Redis: seconds a verifier may go silent before its\nrun goes to another (default 10)",
     readClaimAfter},

};

// Reads one flag and its value; says what is wrong with them.
Problem readFlag(Reading& reading, std::string_view flag, std::string_view value) {
    const auto number = std::find_if(std::begin(kNumberFlags), std::end(kNumberFlags),
                                     [&](const NumberFlag& n) { return n.name == flag; });
    if (number != std::end(kNumberFlags)) {
        const auto parsed = wholeNumber(value, number->lowest, number->highest);
        if (!parsed) {
            return std::string(flag) + " wants a whole number from " +
                   std::to_string(number->lowest) + " to " + std::to_string(number->highest) +
                   ", not \"" + std::string(value) + "\"";
        }
        reading.flags.options.*(number->field) = *parsed;
        return std::nullopt;
    }
    const auto valued = std::find_if(std::begin(kValueFlags), std::end(kValueFlags),
                                     [&](const ValueFlag& v) { return v.name == flag; });
    if (const Problem problem = valued->read(reading, value)) {
        // An empty value for --cert comes back as "needs a file name" and leaves here as "--cert
        // needs a file name".
        return problem->starts_with("--") ? *problem : std::string(flag) + " " + *problem;
    }
    return std::nullopt;
}

// Asked before the value is looked for, so an unknown flag in last place is reported as unknown
// and not as lacking a value. It is also what makes readFlag's lookup sure to succeed.
bool takesValue(std::string_view flag) {
    return std::any_of(std::begin(kNumberFlags), std::end(kNumberFlags),
                       [&](const NumberFlag& n) { return n.name == flag; }) ||
           std::any_of(std::begin(kValueFlags), std::end(kValueFlags),
                       [&](const ValueFlag& v) { return v.name == flag; });
}

// The flags that only make sense together, or never together.
Problem checkTogether(const Reading& reading) {
    const ServerOptions& options = reading.flags.options;
    if (reading.dbGiven && options.redis) {
        return std::string(
            "--db and --redis cannot go together: the leaderboard lives in one of them");
    }
    // True when exactly one of the two is given; both or neither pass.
    if (options.certFile.empty() != options.keyFile.empty()) {
        return std::string("--cert and --key go together");
    }
    if (reading.flags.verifier && !options.redis) {
        return std::string("--verifier takes its runs from Redis: give --redis HOST:PORT");
    }
    return std::nullopt;
}

// One flag's lines of the usage text: the name and value, then the help aligned beside it.
void describe(std::string& text, std::string_view flag, std::string_view value,
              std::string_view help) {
    constexpr std::size_t kHelpColumn = 23;
    std::string start = "  " + std::string(flag) + (value.empty() ? "" : " " + std::string(value));
    // "  --db FILE" is 11 characters and gets 12 spaces. "  --handshake-timeout N" is exactly 23,
    // which would leave no gap before the help, so the help starts on the next line.
    start += start.size() < kHelpColumn ? std::string(kHelpColumn - start.size(), ' ')
                                        : "\n" + std::string(kHelpColumn, ' ');
    text += start;
    for (std::size_t at = 0; at < help.size();) {
        const std::size_t end = std::min(help.find('\n', at), help.size());
        // The first help line follows the padding already written above; only the later ones need
        // their own indent.
        if (at > 0) {
            text += std::string(kHelpColumn, ' ');
        }
        text.append(help.substr(at, end - at)).append("\n");
        at = end + 1;
    }
}

}  // namespace

std::string serverUsage() {
    std::string text = "usage: columnhop-scores [options]\n";
    for (const ValueFlag& flag : kValueFlags) {
        describe(text, flag.name, flag.value, flag.help);
    }
    for (const NumberFlag& flag : kNumberFlags) {
        describe(text, flag.name, "N", flag.help);
    }
    for (const Switch& flag : kSwitches) {
        describe(text, flag.name, "", flag.help);
    }
    // --help is added by hand because parseServerFlags handles it outside the tables.
    // --verifier-child is handled there too but is not listed in this text.
    describe(text, "--help", "", "this text");
    return text;
}

// Each value is a separate argument, so "--db=FILE" is an unknown option. When a flag with a value
// is repeated, the last one counts, while a switch once set stays set.
std::variant<ServerFlags, std::string> parseServerFlags(std::span<const std::string_view> args) {
    Reading reading;
    reading.flags.options.port = 8080;
    reading.flags.options.dbPath = "columnhop-scores.db";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view flag = args[i];
        if (flag == "--help" || flag == "-h") {
            // Parsing goes on after this, so a bad flag further along still returns its message
            // instead of the flags.
            reading.flags.help = true;
            continue;
        }
        if (flag == "--verifier-child") {
            reading.flags.verifierChild = true;
            continue;
        }
        const auto toggle = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                         [&](const Switch& s) { return s.name == flag; });
        if (toggle != std::end(kSwitches)) {
            if (toggle->flag) {
                reading.flags.*(toggle->flag) = true;
            } else {
                reading.flags.options.*(toggle->option) = true;
            }
            continue;
        }
        if (!takesValue(flag)) {
            return "unknown option " + std::string(flag);
        }
        if (i + 1 >= args.size()) {
            return std::string(flag) + " needs a value";
        }
        // Steps over the value so that the loop does not read it as a flag. Whatever follows the
        // flag is taken as its value, even if it starts with "--".
        if (Problem problem = readFlag(reading, flag, args[++i])) {
            return *problem;
        }
    }
    if (Problem problem = checkTogether(reading)) {
        return *problem;
    }
    ServerOptions& options = reading.flags.options;
    // Runs after all flags are read, so an explicit --ticket-key wins wherever it stands. dbPath
    // keeps its default name even with Redis, so the choice of storage has to be read from
    // `redis`, not from the path.
    if (options.redis && options.ticketKeyPath.empty()) {
        options.ticketKeyPath =
            "columnhop-scores.ticket-key";  // there is no SQLite file to go beside
    }
    // A member of a local is not moved implicitly on return; without the move the flags and their
    // strings would be copied.
    return std::move(reading.flags);
}

}  // namespace ch::server
