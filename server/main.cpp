// columnhop-scores: the leaderboard server of Column Hop as its own process.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <mutex>
#include <string>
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
    // Each line goes out in one write, so lines from several threads never mix.
    flags.options.log = [](std::string_view line) {
        static std::mutex mutex;
        std::string whole(line);
        whole += '\n';
        std::lock_guard lock(mutex);
        for (std::size_t done = 0; done < whole.size();) {
            const ssize_t wrote = write(STDERR_FILENO, whole.data() + done, whole.size() - done);
            if (wrote <= 0) {
                break;
            }
            done += static_cast<std::size_t>(wrote);
        }
    };

    // Every open connection is a file descriptor: let the process hold as many as it may
    // serve, with room for the storage and the log.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        const rlim_t wanted = static_cast<rlim_t>(flags.options.maxConnections) + 64;
        if (files.rlim_cur < wanted) {
            files.rlim_cur = std::min(wanted, files.rlim_max);
            setrlimit(RLIMIT_NOFILE, &files);
        }
    }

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
    flags.options.log("score server: stopping");
    server->stop();
    return 0;
}
