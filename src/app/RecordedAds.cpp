#include "app/RecordedAds.h"

#include "replay/HandledAd.h"

namespace ch {

namespace {
// One ad: the game subscribes to this one, which subscribes once to the service's ad for every
// kind and tells the listener before it hands the event on.
class RecordedAd final : public HandledAd {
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

    // The service's ad, whose handlers refer to this one: it goes first (members go before the
    // base's handlers).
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
