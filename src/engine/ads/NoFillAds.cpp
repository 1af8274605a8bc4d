/*
 * Implements an ad that never loads: load() and show() each post a failure to the service's event
 * queue, and a later drain calls the handlers subscribed to it. Handlers for the other events are
 * dropped at once, since nothing here would call them. The ad refers to the service's queue, so
 * the service must outlive its ads.
 */
#include "engine/ads/NoFillAds.h"

#include <string>
#include <vector>

namespace ch {

namespace {
class NoFillAd final : public RewardedAd {
  public:
    explicit NoFillAd(AdEventQueue& events) : events_(events) {}

    void onLoaded(std::function<void()>) override {}
    void onFailedToLoad(std::function<void(const std::string&)> h) override {
        handlers_->failedToLoad.push_back(std::move(h));
    }
    void onOpening(std::function<void()>) override {}
    void onFailedToShow(std::function<void(const std::string&)> h) override {
        handlers_->failedToShow.push_back(std::move(h));
    }
    void onUserEarnedReward(std::function<void(const AdReward&)>) override {}
    void onClosed(std::function<void()>) override {}
    void load(const AdRequest&) override { report(&Handlers::failedToLoad, "no ad service"); }
    bool isLoaded() const override { return false; }
    void show() override { report(&Handlers::failedToShow, "no ad loaded"); }

  private:
    using Handler = std::function<void(const std::string&)>;
    struct Handlers {
        std::vector<Handler> failedToLoad;
        std::vector<Handler> failedToShow;
    };

    // The event holds the handlers weakly: an ad destroyed with its scene hears nothing more.
    void report(std::vector<Handler> Handlers::*which, std::string message) {
        // The handler list is read when the event runs, so a handler added after load() but before
        // the drain still hears the failure.
        events_.post(
            [weak = std::weak_ptr<Handlers>(handlers_), which, message = std::move(message)] {
                if (auto handlers = weak.lock()) {
                    // Loops over a copy, because a handler may subscribe another and so move the
                    // vector's storage.
                    for (auto& h : std::vector(*handlers.*which)) {
                        h(message);
                    }
                }
            });
    }

    AdEventQueue& events_;
    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
};
}  // namespace

std::unique_ptr<RewardedAd> NoFillAds::create(std::string_view) {
    return std::make_unique<NoFillAd>(events_);
}

}  // namespace ch
