#pragma once

// Small helpers for tests that run the score server for real: a scratch folder, a free loopback
// port, a self-signed certificate, a private redis-server and programs started for a test.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace ch::test {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "columnhop-XXXXXX");
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

/// A loopback port that nothing listened on a moment ago.
inline int freeLoopbackPort() {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    close(sock);
    return ntohs(address.sin_port);
}

/// A socket connected to 127.0.0.1:port, or -1. Not inherited by programs started later.
inline int connectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/// A socket connected to 127.0.0.1:port from the loopback address `source` (any of
/// 127.0.0.0/8, so tests can be many clients), or -1.
inline int connectLoopbackFrom(int port, const std::string& source) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/// Reads what the peer sends until it closes the connection, `stopAt` appears (when not empty),
/// or `wait` passes. Gives what came.
inline std::string readFor(int fd, std::chrono::milliseconds wait, std::string_view stopAt = {}) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    while (stopAt.empty() || got.find(stopAt) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

/// Whether the peer has closed the connection (reads nothing more within `wait`, then EOF).
inline bool closedBy(int fd, std::chrono::milliseconds wait) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
        return false;
    }
    char byte = 0;
    return recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

/// Sends the bytes of a request on a connected socket (-1: none) as they are, reads everything
/// that comes back until the server closes the connection (at most `wait`), and closes it.
inline std::string exchangeOn(int fd, const std::string& request, std::chrono::milliseconds wait) {
    std::string answer;
    if (fd >= 0 && send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                       static_cast<ssize_t>(request.size())) {
        answer = readFor(fd, wait);
    }
    if (fd >= 0) {
        close(fd);
    }
    return answer;
}

/// The same on a connection of its own.
inline std::string exchange(int port, const std::string& request,
                            std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    return exchangeOn(connectLoopback(port), request, wait);
}

/// The same from the loopback address `source`.
inline std::string exchangeFrom(int port, const std::string& source, const std::string& request,
                                std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    return exchangeOn(connectLoopbackFrom(port, source), request, wait);
}

/// One HTTP reply as read off the wire.
struct HttpAnswer {
    int status = 0;
    std::string head;  ///< status line and header fields
    std::string body;

    /// The value of a header field (exact name as sent), or "".
    std::string header(std::string_view name) const {
        const std::string key = "\r\n" + std::string(name) + ": ";
        const auto at = head.find(key);
        if (at == std::string::npos) {
            return {};
        }
        const auto from = at + key.size();
        return head.substr(from, head.find("\r\n", from) - from);
    }
};

/// Splits the replies found in `raw`, in order (each must carry a Content-Length or be last).
inline std::vector<HttpAnswer> parseAnswers(std::string_view raw) {
    std::vector<HttpAnswer> answers;
    while (raw.starts_with("HTTP/1.")) {
        const auto end = raw.find("\r\n\r\n");
        if (end == std::string_view::npos) {
            break;
        }
        HttpAnswer answer;
        answer.status = std::atoi(std::string(raw.substr(9, 3)).c_str());
        answer.head = std::string(raw.substr(0, end)) + "\r\n";
        raw.remove_prefix(end + 4);
        const std::string length = answer.header("Content-Length");
        const std::size_t bytes = length.empty() ? raw.size() : std::stoul(length);
        answer.body = std::string(raw.substr(0, bytes));
        raw.remove_prefix(std::min(bytes, raw.size()));
        answers.push_back(std::move(answer));
    }
    return answers;
}

/// A POST of a form to the leaderboard.
inline std::string formPost(const std::string& body,
                            const std::string& type = "application/x-www-form-urlencoded",
                            const std::string& path = "/LeaderBoard.php") {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

/// A POST of `body` on a connection of its own.
inline HttpAnswer httpPost(int port, const std::string& body,
                           const std::string& type = "application/x-www-form-urlencoded",
                           const std::string& path = "/LeaderBoard.php") {
    const auto answers = parseAnswers(test::exchange(port, formPost(body, type, path)));
    return answers.empty() ? HttpAnswer{} : answers.front();
}

/// A form's POST whose answer may take long (a run's verdict, on a loaded machine): `wait` at
/// most.
inline HttpAnswer httpPostFor(int port, const std::string& body, std::chrono::milliseconds wait) {
    const auto answers = parseAnswers(test::exchange(port, formPost(body), wait));
    return answers.empty() ? HttpAnswer{} : answers.front();
}

/// The same from the loopback address `source`.
inline HttpAnswer httpPostFrom(int port, const std::string& source, const std::string& body) {
    const auto answers = parseAnswers(exchangeFrom(port, source, formPost(body)));
    return answers.empty() ? HttpAnswer{} : answers.front();
}

/// Writes a self-signed certificate for 127.0.0.1 and localhost and its key (openssl command).
inline bool makeSelfSignedCert(const std::string& certFile, const std::string& keyFile) {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
        keyFile + "' -out '" + certFile + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

/// A program started with `args` in a process group of its own, so that it and every process
/// it starts are stopped together; killed (SIGKILL) when this ends, if still running.
class Program {
  public:
    explicit Program(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (posix_spawnp(&pid_, argv[0], nullptr, &attributes, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attributes);
    }
    ~Program() { kill(SIGKILL); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool running() const { return pid_ > 0; }
    /// Sends `signal` to it and every process it started; after SIGKILL waits for it to go.
    void kill(int signal) {
        if (pid_ > 0) {
            ::kill(-pid_, signal);
            if (signal == SIGKILL) {
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
            }
        }
    }

  private:
    pid_t pid_ = -1;
};

/// A redis-server of its own on a free loopback port, with nothing saved to disk; stopped when
/// this ends.
class RedisProcess {
  public:
    RedisProcess() {
        // The free port may be taken by someone else before redis binds it; then try another.
        for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
            port_ = freeLoopbackPort();
            ready_ = launch();
        }
    }
    /// One on a given port, e.g. to restart Redis where a server expects it.
    explicit RedisProcess(int port) : port_(port) { ready_ = launch(); }
    ~RedisProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    bool ready() const { return ready_; }
    int port() const { return port_; }
    /// Stops it where it is, as a stalled machine would, and lets it go on.
    void pause() const { kill(pid_, SIGSTOP); }
    void resume() const { kill(pid_, SIGCONT); }

    /// One command, its answer as Redis sends it ("+OK\r\n", ":12\r\n", a bulk string whole).
    std::string call(const std::vector<std::string>& args) const {
        std::string request = "*" + std::to_string(args.size()) + "\r\n";
        for (const auto& arg : args) {
            request += "$" + std::to_string(arg.size()) + "\r\n" + arg + "\r\n";
        }
        const int sock = connectLoopback(port_);
        std::string answer;
        if (sock >= 0 && send(sock, request.data(), request.size(), MSG_NOSIGNAL) ==
                             static_cast<ssize_t>(request.size())) {
            answer = readFor(sock, std::chrono::seconds(5), "\r\n");
            if (answer.starts_with('$')) {
                const std::size_t whole =
                    answer.find("\r\n") + 2 + std::stoul(answer.substr(1)) + 2;
                while (answer.size() < whole) {
                    const std::string more = readFor(sock, std::chrono::seconds(5), "\r\n");
                    if (more.empty()) {
                        break;
                    }
                    answer += more;
                }
            }
        }
        if (sock >= 0) {
            close(sock);
        }
        return answer;
    }

  private:
    bool launch() {
        const std::string port = std::to_string(port_);
        std::vector<std::string> args = {
            "redis-server", "--port", port,          "--bind", "127.0.0.1",  "--save", "",
            "--appendonly", "no",     "--daemonize", "no",     "--loglevel", "warning"};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const bool spawned =
            posix_spawnp(&pid_, "redis-server", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!spawned) {
            pid_ = -1;
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (answersPing()) {
                return true;
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;  // it exited: not installed, or the port was taken
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return false;
    }

    bool answersPing() const {
        const int sock = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        bool pong = false;
        if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const char ping[] = "PING\r\n";
            char answer[16] = {};
            if (::write(sock, ping, sizeof ping - 1) == sizeof ping - 1) {
                pong = ::read(sock, answer, sizeof answer - 1) > 0 &&
                       std::string(answer).starts_with("+PONG");
            }
        }
        close(sock);
        return pong;
    }

    int port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace ch::test
