/*
 * The constructor opens the listener and starts one thread in serve(), which hands each accepted
 * connection to a worker thread running answer(). A worker reads one request, parses its body into
 * a Form, records it in forms_, then calls the handler and writes its Reply. The test thread and
 * the workers share forms_, guarded by mutex_. The handler runs outside that lock, possibly on
 * several workers at once, so any state it shares needs its own protection.
 */
#pragma once
// A small HTTP server on a loopback port that answers form posts through a handler the test
// gives: enough of a score server to speak the fair-play requests (docs/REPLAY.md) with the
// game's real web client before the real server speaks them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LoopbackListener.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ch::test {

class FormServer {
  public:
    using Form = std::vector<std::pair<std::string, std::string>>;
    struct Reply {
        int status = 200;
        std::string body;
        /// Held back this long before it is written (a slow server).
        std::chrono::milliseconds delay{0};
        /// Header lines of its own, each ending in "\r\n" ("Retry-After: 2\r\n").
        std::string headers{};
    };
    using Handler = std::function<Reply(const Form& form)>;

    explicit FormServer(Handler handler) : handler_(std::move(handler)) {
        // Must come before the thread starts, since serve() polls listener_ at once.
        listener_ = listenOnLoopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: serve() polls listener_ until it sees stop_, so the socket is closed only
    // after the join. serve() joins its workers first, so destruction also waits for replies still
    // being delayed.
    ~FormServer() {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    FormServer(const FormServer&) = delete;
    FormServer& operator=(const FormServer&) = delete;

    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/LeaderBoard.php";
    }
    /// Every form posted so far, in the order they came.
    std::vector<Form> forms() const {
        // The copy is made under the lock, so a test can read it while workers go on adding forms.
        std::lock_guard lock(mutex_);
        return forms_;
    }
    /// The value of `name` in `form`, or "" (and `present` false) when it has none.
    static std::string field(const Form& form, const std::string& name, bool* present = nullptr) {
        // The first match wins when a name is repeated; `present` tells an empty value from a
        // missing one.
        for (const auto& [n, v] : form) {
            if (n == name) {
                if (present != nullptr) {
                    *present = true;
                }
                return v;
            }
        }
        if (present != nullptr) {
            *present = false;
        }
        return {};
    }

  private:
    static std::string decode(const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') {
                out += ' ';
            } else if (s[i] == '%' && i + 2 < s.size()) {
                // "a%20b+c" becomes "a b c". A '%' with fewer than two characters after it is kept
                // as it is.
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += s[i];
            }
        }
        return out;
    }
    static Form parse(const std::string& body) {
        Form form;
        std::size_t from = 0;
        // The last pair sets amp to the size, so from becomes size + 1 and the loop ends. "a=1&&b"
        // gives ("a", "1") and ("b", ""), the empty pair being skipped.
        while (from <= body.size()) {
            std::size_t amp = body.find('&', from);
            if (amp == std::string::npos) {
                amp = body.size();
            }
            const std::string pair = body.substr(from, amp - from);
            const std::size_t eq = pair.find('=');
            if (!pair.empty()) {
                // Splitting comes before decoding, so an encoded '&' or '=' stays part of its name
                // or value.
                form.emplace_back(decode(pair.substr(0, eq)),
                                  eq == std::string::npos ? "" : decode(pair.substr(eq + 1)));
            }
            from = amp + 1;
        }
        return form;
    }

    void answer(int connection) {
        std::string request;
        char chunk[16384];
        std::size_t length = 0;
        std::size_t bodyAt = std::string::npos;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{connection, POLLIN, 0};
            // The short wait lets the deadline be checked even when the client sends nothing.
            if (::poll(&waiting, 1, 10) <= 0) {
                continue;
            }
            const ssize_t n = read(connection, chunk, sizeof chunk);
            if (n <= 0) {
                return;
            }
            request.append(chunk, static_cast<std::size_t>(n));
            if (bodyAt == std::string::npos) {
                // Searches all that has arrived, as the blank line may be split between two reads.
                const std::size_t end = request.find("\r\n\r\n");
                if (end == std::string::npos) {
                    continue;
                }
                bodyAt = end + 4;
                for (const char* header : {"Content-Length: ", "content-length: "}) {
                    // A missing header gives npos, which is never below end, so length stays 0.
                    // Both spellings are 16 characters long.
                    if (const std::size_t at = request.find(header); at < end) {
                        length = std::stoul(request.substr(at + 16));
                    }
                }
            }
            // With bodyAt 104 and a length of 20, reading stops once 124 bytes are in.
            if (request.size() >= bodyAt + length) {
                break;
            }
        }
        if (bodyAt == std::string::npos) {
            return;
        }
        const Form form = parse(request.substr(bodyAt, length));
        {
            // Recorded before the handler runs, so forms() already holds a request whose reply is
            // still delayed.
            std::lock_guard lock(mutex_);
            forms_.push_back(form);
        }
        const Reply reply = handler_(form);
        std::this_thread::sleep_for(reply.delay);
        const std::string text = "HTTP/1.1 " + std::to_string(reply.status) +
                                 " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 std::to_string(reply.body.size()) + "\r\nConnection: close\r\n" +
                                 reply.headers + "\r\n" + reply.body;
        // A client that has gone must not end the test program by a signal.
        for (std::size_t sent = 0; sent < text.size();) {
            // send may take only part of the text, so the loop goes on from what was sent.
            const ssize_t n =
                send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    void serve() {
        std::vector<std::thread> workers;
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            // The 10 ms timeout bounds how long an idle server takes to notice stop_.
            if (::poll(&waiting, 1, 10) <= 0) {
                continue;
            }
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            // One thread a connection: a slow reply holds up no other.
            workers.emplace_back([this, connection] {
                answer(connection);
                close(connection);
            });
        }
        // The workers use this object's members, so they must end before serve() returns.
        for (std::thread& w : workers) {
            w.join();
        }
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Form> forms_;
    std::thread thread_;
};

}  // namespace ch::test
