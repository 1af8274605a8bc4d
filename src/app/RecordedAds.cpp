#include "app/RecordedAds.h"

#include "replay/AdHandlers.h"

namespace ch {

namespace {
// One ad: the game subscribes to this one, which subscribes once to the service's ad for every
// kind and tells the listener before it hands the event on.
class RecordedAd final : public RewardedAd {
  public:
    using Event = ReplayOutcome::AdEvent;

    RecordedAd(std::unique_ptr<RewardedAd> inner, std::shared_ptr<RecordedAds::Listener> listener,
               std::uint32_t number)
        : inner_(std::move(inner)), listener_(std::move(listener)), number_(number) {
        inner_->onLoaded([this] { pass(Event::Loaded, {}, {}); });
        inner_->onFailedToLoad([this](const std::string& m) { pass(Event::FailedToLoad, m, {}); });
        inner_->onOpening([this] { pass(Event::Opening, {}, {}); });
        inner_->onFailedToShow([this](const std::string& m) { pass(Event::FailedToShow, m, {}); });
        inner_->onUserEarnedReward(
            [this](const AdReward& r) { pass(Event::UserEarnedReward, {}, r); });
        inner_->onClosed([this] { pass(Event::Closed, {}, {}); });
    }

    void onLoaded(std::function<void()> h) override { handlers_.onLoaded(std::move(h)); }
    void onFailedToLoad(std::function<void(const std::string&)> h) override {
        handlers_.onFailedToLoad(std::move(h));
    }
    void onOpening(std::function<void()> h) override { handlers_.onOpening(std::move(h)); }
    void onFailedToShow(std::function<void(const std::string&)> h) override {
        handlers_.onFailedToShow(std::move(h));
    }
    void onUserEarnedReward(std::function<void(const AdReward&)> h) override {
        handlers_.onUserEarnedReward(std::move(h));
    }
    void onClosed(std::function<void()> h) override { handlers_.onClosed(std::move(h)); }

    void load(const AdRequest& request) override { inner_->load(request); }
    bool isLoaded() const override { return inner_->isLoaded(); }
    void show() override { inner_->show(); }

  private:
    void pass(Event event, const std::string& message, const AdReward& reward) {
        if (*listener_) {
            (*listener_)(number_, event);
        }
        handlers_.dispatch(event, message, reward);
    }

    // The service's ad goes first: its handlers, which refer to this one, must not outlive it.
    AdHandlers handlers_;
    std::unique_ptr<RewardedAd> inner_;
    std::shared_ptr<RecordedAds::Listener> listener_;
    std::uint32_t number_;
};
}  // namespace

RecordedAds::RecordedAds(std::unique_ptr<RewardedAds> inner) : inner_(std::move(inner)) {}

RecordedAds::~RecordedAds() = default;

void RecordedAds::setListener(Listener listener, Numbering numbering) {
    *listener_ = std::move(listener);
    numbering_ = std::move(numbering);
}

std::unique_ptr<RewardedAd> RecordedAds::create(std::string_view adUnitId) {
    const std::uint32_t number = numbering_ ? numbering_() : 0;
    return std::make_unique<RecordedAd>(inner_->create(adUnitId), listener_, number);
}

}  // namespace ch
