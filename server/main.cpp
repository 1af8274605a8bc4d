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

#include "server/RunService.h"
#include "server/ScoreServer.h"
#include "server/ServerFlags.h"
#include "server/ServerLog.h"
#include "server/VerifierProcess.h"

namespace {

// Descriptors the process needs besides its connections: the storage, the log, the I/O threads'
// own.
constexpr rlim_t kSpareDescriptors = 64;

// A connection holds its socket and, while it sends a file too large to keep in memory, that
// file: let the process hold two descriptors for each connection it may serve. Where the system
// allows fewer, fewer connections are served, and a line says so.
void budgetDescriptors(ch::server::ServerOptions& options) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) {
        return;
    }
    const rlim_t wanted = 2 * static_cast<rlim_t>(options.maxConnections) + kSpareDescriptors;
    if (files.rlim_cur < wanted) {
        files.rlim_cur = std::min(wanted, files.rlim_max);
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < wanted) {
        const auto fits = static_cast<int>(std::max<rlim_t>(
            1, (files.rlim_cur - std::min(files.rlim_cur, kSpareDescriptors)) / 2));
        options.log("score server: the open-files limit (" + std::to_string(files.rlim_cur) +
                    ") holds " + std::to_string(fits) + " connections, not " +
                    std::to_string(options.maxConnections) + "; serving " + std::to_string(fits));
        options.maxConnections = fits;
    }
}

// This program as a verifier process starts it: by its own file, which a later install may have
// replaced but the running one still is.
std::vector<std::string> verifierCommand() {
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    if (self.empty()) {
        self = "/proc/self/exe";
    }
    return {self, "--verifier-child"};
}

sigset_t blockStopSignals() {
    // Blocked before any thread starts, so that every thread inherits the mask and only the
    // wait in main receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up mid-reply must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    return stopSignals;
}

// Verifiers alone, on the Redis queue, until a stop signal.
int runVerifiers(const ch::server::ServerOptions& options) {
    const sigset_t stopSignals = blockStopSignals();
    ch::server::ServerLog log(options.log);
    std::string error;
    auto runs = ch::server::RunService::forVerifiers(options, log, error);
    if (!runs) {
        std::cerr << "columnhop-scores: " << error << "\n";
        return 1;
    }
    log.line("score server: verifying runs from Redis " + options.redis->endpoint.toString() +
             " with " + std::to_string(options.verifiers) + " verifier processes");
    int received = 0;
    sigwait(&stopSignals, &received);
    log.line("score server: stopping");
    runs->stop();
    return 0;
}

}  // namespace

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
    if (flags.verifierChild) {
        return ch::server::VerifierProcess::serve();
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

    flags.options.verifierCommand = verifierCommand();
    if (flags.verifier) {
        return runVerifiers(flags.options);
    }
    budgetDescriptors(flags.options);
    const sigset_t stopSignals = blockStopSignals();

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
