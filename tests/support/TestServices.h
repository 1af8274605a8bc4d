#pragma once
// Stand-ins for the services a behaviour test is not about: the network and the ad network.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/RewardedAds.h"

namespace ch::test {

/// A web client with no network: every post is recorded and completes at the next poll with the
/// reply text set for its action (empty by default), as a failed transfer would.
class RecordingHttp final : public HttpClient {
  public:
    struct Sent {
        std::string url;
        std::vector<FormField> fields;
        std::string field(const std::string& name) const;
    };

    std::shared_ptr<const HttpReply> postForm(const std::string& url,
                                              const std::vector<FormField>& fields) override;
    void poll() override;

    std::vector<Sent> sent;
    /// Reply body per "action" field value; missing actions get "".
    std::map<std::string, std::string> replies;
    /// When false, poll() completes nothing (requests stay in flight).
    bool deliver = true;

  private:
    std::vector<std::pair<std::shared_ptr<HttpReply>, std::string>> inFlight_;
};

/// An ad service whose ads never load unless a test says so.
class IdleAds final : public RewardedAds {
  public:
    void initialize(std::function<void()> done) override {
        if (done) {
            done();
        }
    }
    std::unique_ptr<RewardedAd> create(std::string_view adUnitId) override;
};

}  // namespace ch::test
