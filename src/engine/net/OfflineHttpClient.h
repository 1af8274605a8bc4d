#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace ch {

/// The web client of a session without a score server (a scenario, a benchmark, a refused
/// endpoint): every post completes at the next poll as a failed transfer with no body, as it
/// would without a network, so the game's requests go their usual way.
class OfflineHttpClient final : public HttpClient {
  public:
    explicit OfflineHttpClient(std::string reason = "no score server in this run")
        : reason_(std::move(reason)) {}

    std::shared_ptr<const HttpReply> postForm(const std::string& url,
                                              const std::vector<FormField>& fields) override;
    void poll() override;

  private:
    std::string reason_;
    std::vector<std::shared_ptr<HttpReply>> pending_;
};

}  // namespace ch
