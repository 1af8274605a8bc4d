#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpClientOptions.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"

namespace ch {

/// The web client on libcurl's multi interface. postForm() only queues the transfer; poll(),
/// once a frame on the main thread, moves every transfer along without waiting on the network
/// and completes the finished ones, so no frame ever waits for a reply. HTTPS verifies the
/// server's certificate and name. Any number of requests may be in flight at once.
///
/// A failed transfer (no connection, timeout, a reply over the size cap, an HTTP error status)
/// completes with whatever body came and the reason, and writes one line to the log naming the
/// reason and the URL; the body sent, which may carry secrets, is never logged.
class CurlHttpClient final : public HttpClient {
  public:
    /// `log` must outlive the client.
    explicit CurlHttpClient(Log& log, HttpClientOptions options = {});
    /// Aborts every transfer still in flight; their replies complete as failed ("cancelled").
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<const HttpReply> postForm(const std::string& url,
                                              const std::vector<FormField>& fields) override;
    void poll() override;

    /// Transfers started and not yet completed.
    std::size_t inFlight() const { return transfers_.size(); }

  private:
    struct Transfer;
    void complete(Transfer& transfer, int result);

    Log& log_;
    HttpClientOptions options_;
    void* multi_ = nullptr;  // CURLM*, kept out of this header
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace ch
