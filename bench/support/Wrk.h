#pragma once

// wrk run against a server on loopback, and what it measured.

#include <algorithm>
#include <regex>
#include <string>

#include "ServerProcess.h"

namespace ch::bench {

/// What wrk measured: requests a second, the 99th percentile (milliseconds), the failures
/// (answers other than 2xx or 3xx, and connect, read, write and time-out errors).
struct WrkFigures {
    double perSecond = -1.0;
    double p99Ms = -1.0;
    double failed = 0.0;
};

inline double wrkNumber(const std::string& text, const std::regex& pattern) {
    std::smatch match;
    return std::regex_search(text, match, pattern) ? std::stod(match[1]) : -1.0;
}

/// wrk's latency figure in milliseconds ("1.23ms", "850.00us", "1.02s").
inline double wrkLatencyMs(const std::string& text, const std::regex& pattern) {
    std::smatch match;
    if (!std::regex_search(text, match, pattern)) {
        return -1.0;
    }
    const double value = std::stod(match[1]);
    const std::string unit = match[2];
    return unit == "us" ? value / 1000.0 : unit == "s" ? value * 1000.0 : value;
}

/// wrk with the Lua script `script` at `connections` connections (up to four threads) for
/// `seconds` against the leaderboard on loopback `port`; perSecond < 0 when wrk did not run.
inline WrkFigures runWrk(int port, int connections, const std::string& script,
                         const std::string& seconds) {
    const std::string out =
        capture({"wrk", "-t", std::to_string(std::min(connections, 4)), "-c",
                 std::to_string(connections), "-d", seconds, "--latency", "-s", script,
                 "http://127.0.0.1:" + std::to_string(port) + "/LeaderBoard.php"});
    WrkFigures figures;
    if (out.empty()) {
        return figures;
    }
    figures.perSecond = wrkNumber(out, std::regex(R"(Requests/sec:\s+([0-9.]+))"));
    figures.failed =
        std::max(0.0, wrkNumber(out, std::regex(R"(Non-2xx or 3xx responses: (\d+))")));
    std::smatch errors;
    if (std::regex_search(out, errors,
                          std::regex(R"(connect (\d+), read (\d+), write (\d+), timeout (\d+))"))) {
        for (int i = 1; i <= 4; ++i) {
            figures.failed += std::stod(errors[i]);
        }
    }
    figures.p99Ms = wrkLatencyMs(out, std::regex(R"(99%\s+([0-9.]+)(us|ms|s)\b)"));
    return figures;
}

}  // namespace ch::bench
