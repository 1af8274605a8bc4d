#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpClientOptions.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"

namespace ch {

/// The web client of the web build, on fetch: the page's own, and under node node's, run in a
/// worker thread of its own, so that a headless session or a scenario, whose frames never hand
/// control back to node's event loop, still gets its replies as the desktop's threads give them.
/// postForm() starts the request (or queues it while the server already has
/// maxConnectionsPerHost of ours); poll(), once a frame, completes the finished ones, so a reply
/// reaches the game only during the engine's frame, as with the desktop's client.
///
/// The same limits as the desktop: the whole transfer may take totalTimeoutMs (fetch has no
/// separate connection timeout; the total covers it), a reply past maxReplyBytes is aborted as
/// failed as soon as its length or its bytes pass the cap, an HTTP error status is a failure. A
/// failure writes one line to the log naming the reason and the URL; the body sent is never
/// logged. The browser, and node, check certificates themselves.
class FetchHttpClient final : public HttpClient {
  public:
    /// `log` must outlive the client.
    explicit FetchHttpClient(Log& log, HttpClientOptions options = {});
    /// Aborts every transfer still in flight; their replies complete as failed ("cancelled").
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    std::shared_ptr<const HttpReply> postForm(const std::string& url,
                                              const std::vector<FormField>& fields) override;
    void poll() override;

    /// Transfers started or queued and not yet completed.
    std::size_t inFlight() const { return transfers_.size(); }

  private:
    struct Transfer;
    void start(Transfer& transfer);
    void complete(Transfer& transfer);
    std::size_t runningTo(const std::string& origin) const;

    Log& log_;
    HttpClientOptions options_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace ch
