#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../support/LoopbackListener.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ch::test {

/// A bare TCP server on a loopback port for the failures a real server does not make: with no
/// reply text it accepts connections and never answers; with one it reads the request, writes
/// the text as it is and hangs up.
class RawSocketServer {
  public:
    explicit RawSocketServer(std::string reply = "") : reply_(std::move(reply)) {
        listener_ = listenOnLoopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawSocketServer() {
        stop_ = true;
        thread_.join();
        for (int connection : open_) {
            close(connection);
        }
        close(listener_);
    }
    RawSocketServer(const RawSocketServer&) = delete;
    RawSocketServer& operator=(const RawSocketServer&) = delete;

    int port() const { return port_; }
    /// Connections accepted so far.
    int connections() const { return connections_; }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/LeaderBoard.php";
    }

  private:
    void serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 10) <= 0) {
                continue;
            }
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            ++connections_;
            if (reply_.empty()) {
                open_.push_back(connection);
                continue;
            }
            char request[4096];
            if (read(connection, request, sizeof request) > 0) {
                (void)!write(connection, reply_.data(), reply_.size());
            }
            close(connection);
        }
    }

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::vector<int> open_;
    std::thread thread_;
};

}  // namespace ch::test
