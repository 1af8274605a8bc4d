#include "engine/ads/LocalAdService.h"

#include <algorithm>

namespace ch {

LocalAdService::LocalAdService(LocalAdSettings settings)
    : settings_(settings), random_(settings.seed) {}

// The ads belong to the scenes, which end before the engine's services do.
LocalAdService::~LocalAdService() = default;

void LocalAdService::initialize(std::function<void()> done) {
    if (done) {
        done();
    }
}

std::unique_ptr<RewardedAd> LocalAdService::create(std::string_view adUnitId) {
    return std::make_unique<LocalRewardedAd>(*this, std::string(adUnitId));
}

void LocalAdService::request(LocalRewardedAd& ad, const AdRequest&) {
    ++requestsMade_;
    waiting_.push_back({&ad, std::max(0.0f, settings_.loadSeconds)});
}

void LocalAdService::answer(LocalRewardedAd& ad) {
    const char* failure = nullptr;
    if (ad.adUnitId().empty()) {
        failure = "No ad unit id";
    } else if (settings_.automatic == AdOutcome::Fail || random_.unit() >= settings_.fillRate) {
        failure = "No fill";
    }
    if (failure != nullptr) {
        // An ad loaded by an earlier request stays loaded.
        ad.report({AdEvent::Kind::FailedToLoad, failure, {}});
        return;
    }
    ad.setLoaded(true);
    ad.report({AdEvent::Kind::Loaded, {}, {}});
}

void LocalAdService::play(LocalRewardedAd& ad) {
    if (video_) {
        ad.report({AdEvent::Kind::FailedToShow, "An ad is already showing", {}});
        return;
    }
    if (!ad.isLoaded()) {
        ad.report({AdEvent::Kind::FailedToShow, "No ad is loaded", {}});
        return;
    }
    ad.setLoaded(false);  // a video is shown once
    ad.report({AdEvent::Kind::Opening, {}, {}});
    float closeAt = -1.0f;
    if (settings_.automatic == AdOutcome::Close) {
        closeAt = std::min(settings_.earlyCloseSeconds, settings_.videoSeconds * 0.5f);
    }
    video_.emplace(settings_.videoSeconds, closeAt);
    playing_ = &ad;
}

void LocalAdService::forget(const LocalRewardedAd& ad) {
    std::erase_if(waiting_, [&](const Waiting& w) { return w.ad == &ad; });
    if (playing_ == &ad) {
        video_.reset();
        playing_ = nullptr;
    }
}

void LocalAdService::update(float realSeconds, std::span<const PointerEvent> events) {
    // Due answers come in the order the requests were made. An answer never comes inside the
    // load() that asked for it, so a press that asks does not find the ad loaded at once.
    for (Waiting& w : waiting_) {
        w.secondsLeft -= realSeconds;
    }
    std::vector<Waiting> due;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->secondsLeft <= 0.0f) {
            due.push_back(*it);
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Waiting& w : due) {
        answer(*w.ad);
    }
    if (video_) {
        const AdVideo::State state = video_->update(realSeconds, events);
        if (state != AdVideo::State::Playing) {
            if (video_->closePressed()) {
                notePress();
            }
            finishVideo(state);
        }
    }
    queue_.drain();
}

void LocalAdService::finishVideo(AdVideo::State state) {
    LocalRewardedAd* ad = playing_;
    video_.reset();
    playing_ = nullptr;
    if (state == AdVideo::State::Watched) {
        ad->report({AdEvent::Kind::UserEarnedReward, {}, {"Reward", 1.0}});
    }
    ad->report({AdEvent::Kind::Closed, {}, {}});
}

void LocalAdService::draw(OverlayDraw& out) const {
    if (video_) {
        video_->draw(out);
    }
}

}  // namespace ch
