#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Task.h"

namespace ch {

/// One field of an HTML form (UTF-8 name and value).
struct FormField {
    std::string name;
    std::string value;
};

/// A request in flight. Completes once a reply arrived or the transfer failed; a failed transfer
/// completes with whatever body text had arrived (often none). A timed task waits for it with
/// `co_await waitFor(reply)`.
class HttpReply : public Completion {
  public:
    /// The reply body as text; read once done().
    const std::string& body() const { return body_; }
    /// HTTP status, or 0 when no reply came.
    long status() const { return status_; }
    /// Why the transfer failed, or "" when a reply came.
    const std::string& error() const { return error_; }
    /// Seconds the server asked the client to wait before asking again (its `Retry-After` in
    /// seconds), or -1 when it said none (or gave a date).
    int retryAfter() const { return retryAfter_; }

  private:
    friend class EngineAccess;
    // The HTTP client's: completes the reply.
    void finish(long status, std::string body, std::string error, int retryAfter) {
        status_ = status;
        body_ = std::move(body);
        error_ = std::move(error);
        retryAfter_ = retryAfter;
        markDone();
    }

    long status_ = 0;
    int retryAfter_ = -1;
    std::string body_;
    std::string error_;
};

/// Posts forms without ever holding up a frame: the transfer runs in the background and the
/// reply completes on the main thread, during the engine's frame.
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    /// Sends a POST with an application/x-www-form-urlencoded body (fields in this order).
    virtual std::shared_ptr<const HttpReply> postForm(const std::string& url,
                                                      const std::vector<FormField>& fields) = 0;

  protected:
    friend class EngineAccess;
    /// The engine's, once per frame: moves transfers along and completes finished ones.
    virtual void poll() = 0;
};

}  // namespace ch
