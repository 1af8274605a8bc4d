// columnhop-scores: the leaderboard server of Column Hop as its own process.

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "server/ScoreServer.h"
#include "server/ServerFlags.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto parsed = ch::server::parseServerFlags(args);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        std::cerr << "columnhop-scores: " << *problem << "\n"
                  << "Run columnhop-scores --help for the options.\n";
        return 2;
    }
    auto& flags = std::get<ch::server::ServerFlags>(parsed);
    if (flags.help) {
        std::cout << ch::server::serverUsage();
        return 0;
    }
    flags.options.log = [](std::string_view line) { std::cerr << line << std::endl; };

    // Block the stop signals before any thread starts, so that every thread inherits the mask
    // and only the wait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up mid-reply must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    auto server = ch::server::ScoreServer::start(flags.options, &error);
    if (!server) {
        std::cerr << "columnhop-scores: " << error << "\n";
        return 1;
    }
    int received = 0;
    sigwait(&stopSignals, &received);
    std::cerr << "score server: stopping\n";
    server->stop();
    return 0;
}
