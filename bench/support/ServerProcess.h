#pragma once

// The score server as its own process for the server benchmarks, and the programs they drive
// (wrk, redis-benchmark), run to their end with their output kept.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/server/ServerTestSupport.h"

namespace ch::bench {

/// Runs a program to its end and gives what it wrote to its standard output.
inline std::string capture(std::vector<std::string> args) {
    // Nothing of this process may leak into the program: wrk's event loop takes only file
    // descriptors below a bound of its own.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n = 0;
    while (spawned && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (spawned) {
        waitpid(pid, nullptr, 0);
    }
    return out;
}

/// The build of columnhop-scores the benchmarks compare with, from BASELINE (a path), if set.
inline std::string baselineServer() {
    const char* path = std::getenv("BASELINE");
    return path ? path : "";
}

/// columnhop-scores (`binary`, this build's by default) listening on a free loopback port with
/// `args`, stopped with SIGTERM when this ends. Its log goes to the file SERVER_LOG names, if
/// set.
class ServerProcess {
  public:
    ServerProcess(std::vector<std::string> args, std::string binary = {}, bool tls = false)
        : tls_(tls) {
        if (binary.empty()) {
            binary = CH_BINARY_DIR "/columnhop-scores";
        }
        // A free port may be taken by another program before the server binds it: a server that
        // exits at once is started again on another.
        for (int attempt = 0; attempt < 3 && pid_ <= 0; ++attempt) {
            port_ = test::freeLoopbackPort();
            pid_ = spawn(binary, args);
            for (int i = 0; pid_ > 0 && i < 500 && !listening(); ++i) {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// Whether it answers (a plain server a GetScores, a TLS one a connection).
    bool ready() const { return pid_ > 0 && listening(); }
    int port() const { return port_; }
    std::string url(const std::string& path = "/LeaderBoard.php") const {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
               path;
    }

    /// Resident memory now and at its peak since the start (MiB).
    double residentMiB() const { return statusMiB("VmRSS:"); }
    double peakMiB() const { return statusMiB("VmHWM:"); }

  private:
    // Starts `binary` on port_ with `args`; its process id, or -1.
    pid_t spawn(const std::string& binary, std::vector<std::string> args) const {
        std::vector<std::string> all = {binary, "--listen", "127.0.0.1:" + std::to_string(port_)};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server's log goes where SERVER_LOG names, else nowhere.
        const char* log = std::getenv("SERVER_LOG");
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log ? log : "/dev/null",
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    bool listening() const {
        if (tls_) {
            const int fd = test::connectLoopback(port_);
            if (fd >= 0) {
                close(fd);
            }
            return fd >= 0;
        }
        return test::httpPost(port_, "action=GetScores").status == 200;
    }
    double statusMiB(const std::string& key) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with(key)) {
                return std::stod(line.substr(key.size())) / 1024.0;
            }
        }
        return 0.0;
    }

    int port_ = 0;
    bool tls_;
    pid_t pid_ = -1;
};

}  // namespace ch::bench
