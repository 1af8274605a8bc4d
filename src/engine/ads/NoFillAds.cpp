#include "engine/ads/NoFillAds.h"

#include <string>
#include <vector>

namespace ch {

namespace {
class NoFillAd final : public RewardedAd {
  public:
    void onLoaded(std::function<void()>) override {}
    void onFailedToLoad(std::function<void(const std::string&)> h) override {
        failedToLoad_.push_back(std::move(h));
    }
    void onOpening(std::function<void()>) override {}
    void onFailedToShow(std::function<void(const std::string&)> h) override {
        failedToShow_.push_back(std::move(h));
    }
    void onUserEarnedReward(std::function<void(const AdReward&)>) override {}
    void onClosed(std::function<void()>) override {}
    void load(const AdRequest&) override {
        for (auto& h : std::vector(failedToLoad_)) {
            h("no ad service");
        }
    }
    bool isLoaded() const override { return false; }
    void show() override {
        for (auto& h : std::vector(failedToShow_)) {
            h("no ad loaded");
        }
    }

  private:
    std::vector<std::function<void(const std::string&)>> failedToLoad_;
    std::vector<std::function<void(const std::string&)>> failedToShow_;
};
}  // namespace

std::unique_ptr<RewardedAd> NoFillAds::create(std::string_view) {
    return std::make_unique<NoFillAd>();
}

}  // namespace ch
