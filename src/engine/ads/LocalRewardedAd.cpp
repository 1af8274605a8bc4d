/*
 * Keeps a rewarded ad's handler lists and passes its loading and showing on to the service. Events
 * travel the other way: report() wraps one in a closure and posts it to the service's event queue,
 * and dispatch() later picks the handler list for its kind. The queued closures hold the lists
 * weakly, so they never touch the ad itself. The service is held by reference and must outlive the
 * ad, whose destructor still calls it.
 */
#include "engine/ads/LocalRewardedAd.h"

#include "engine/ads/LocalAdService.h"

namespace ch {

namespace {
// A handler may subscribe more handlers; the ones of this occurrence are those present now.
template <class List, class... Args>
void callAll(const List& handlers, const Args&... args) {
    // Adding a handler may move the vector's storage, which would leave a loop over the original
    // list with dangling iterators.
    const List copy = handlers;
    for (const auto& h : copy) {
        // Calling an empty std::function would throw std::bad_function_call.
        if (h) {
            h(args...);
        }
    }
}
}  // namespace

LocalRewardedAd::LocalRewardedAd(LocalAdService& service, std::string adUnitId)
    : service_(service), adUnitId_(std::move(adUnitId)) {}

LocalRewardedAd::~LocalRewardedAd() {
    // The members are still alive here, so the service can read the ad while it lets go of it.
    service_.forget(*this);
}

void LocalRewardedAd::onLoaded(std::function<void()> handler) {
    handlers_->loaded.push_back(std::move(handler));
}
void LocalRewardedAd::onFailedToLoad(std::function<void(const std::string&)> handler) {
    handlers_->failedToLoad.push_back(std::move(handler));
}
void LocalRewardedAd::onOpening(std::function<void()> handler) {
    handlers_->opening.push_back(std::move(handler));
}
void LocalRewardedAd::onFailedToShow(std::function<void(const std::string&)> handler) {
    handlers_->failedToShow.push_back(std::move(handler));
}
void LocalRewardedAd::onUserEarnedReward(std::function<void(const AdReward&)> handler) {
    handlers_->earnedReward.push_back(std::move(handler));
}
void LocalRewardedAd::onClosed(std::function<void()> handler) {
    handlers_->closed.push_back(std::move(handler));
}

void LocalRewardedAd::load(const AdRequest& request) {
    service_.request(*this, request);
}

void LocalRewardedAd::show() {
    service_.play(*this);
}

void LocalRewardedAd::report(AdEvent event) const {
    std::weak_ptr<const Handlers> target = handlers_;
    service_.events().post([target = std::move(target), event = std::move(event)] {
        // Holding the lock through the dispatch keeps the lists alive even if a handler destroys
        // the ad.
        if (const auto handlers = target.lock()) {
            handlers->dispatch(event);
        }
    });
}

void LocalRewardedAd::Handlers::dispatch(const AdEvent& event) const {
    switch (event.kind) {
        case AdEvent::Kind::Loaded:
            callAll(loaded);
            break;
        case AdEvent::Kind::FailedToLoad:
            callAll(failedToLoad, event.message);
            break;
        case AdEvent::Kind::Opening:
            callAll(opening);
            break;
        case AdEvent::Kind::FailedToShow:
            callAll(failedToShow, event.message);
            break;
        case AdEvent::Kind::UserEarnedReward:
            callAll(earnedReward, event.reward);
            break;
        case AdEvent::Kind::Closed:
            callAll(closed);
            break;
    }
}

}  // namespace ch
