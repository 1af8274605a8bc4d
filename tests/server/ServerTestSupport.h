#pragma once

// Small helpers for tests that run the score server for real: a scratch folder, a free loopback
// port, a self-signed certificate and a private redis-server.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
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

/// Writes a self-signed certificate for 127.0.0.1 and localhost and its key (openssl command).
inline bool makeSelfSignedCert(const std::string& certFile, const std::string& keyFile) {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
        keyFile + "' -out '" + certFile + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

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
            if (write(sock, ping, sizeof ping - 1) == sizeof ping - 1) {
                pong = read(sock, answer, sizeof answer - 1) > 0 &&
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
