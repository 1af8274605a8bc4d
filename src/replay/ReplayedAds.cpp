#include "replay/ReplayedAds.h"

#include "platform/Palette.h"
#include "replay/ReplayedAd.h"

namespace ch {

ReplayedAds::ReplayedAds(const RunReplay& replay) : replay_(replay) {
    firstOutcome_.reserve(replay.frames.size() + 1);
    std::size_t next = 0;
    for (const ReplayFrame& f : replay.frames) {
        firstOutcome_.push_back(next);
        next += f.outcomes;
    }
    firstOutcome_.push_back(next);
}

// The ads belong to the scenes, which end before the engine's services do.
ReplayedAds::~ReplayedAds() = default;

void ReplayedAds::beginFrame(std::size_t frame) {
    frame_ = frame;
}

void ReplayedAds::initialize(std::function<void()> done) {
    if (done) {
        done();
    }
}

std::unique_ptr<RewardedAd> ReplayedAds::create(std::string_view) {
    auto ad = std::make_unique<ReplayedAd>(*this, static_cast<std::uint32_t>(ads_.size()));
    ads_.push_back(ad.get());
    return ad;
}

void ReplayedAds::forget(const ReplayedAd& ad) {
    if (ad.number() < ads_.size()) {
        ads_[ad.number()] = nullptr;
    }
    if (showing_ == &ad) {
        showing_ = nullptr;
    }
}

void ReplayedAds::refuse(std::string why) {
    if (inconsistent_.empty()) {
        inconsistent_ = std::move(why);
    }
}

void ReplayedAds::update(float, std::span<const PointerEvent>) {
    if (frame_ >= replay_.frames.size()) {
        return;
    }
    const std::size_t end = firstOutcome_[frame_ + 1];
    for (std::size_t i = firstOutcome_[frame_]; i < end; ++i) {
        const ReplayOutcome& o = replay_.outcomes[i];
        if (o.ad >= ads_.size()) {
            refuse("an event for an ad the run never made");
            continue;
        }
        // An ad gone with its scene hears nothing more, as with the game's own service.
        if (ReplayedAd* ad = ads_[o.ad]) {
            if (std::string unfit = ad->deliver(o.event); !unfit.empty()) {
                refuse(std::move(unfit));
            }
        }
    }
    // Delivered once, even if the engine updates its overlays again in this frame.
    frame_ = replay_.frames.size();
}

void ReplayedAds::draw(OverlayDraw& out) const {
    if (showing_ == nullptr) {
        return;
    }
    // Where the recorded player watched a video: the backdrop and title the game's own service
    // shows.
    out.quads.push_back(
        {Vec2(0.0f), Vec2(kCanvasWidth, kCanvasHeight), Color::rgba8(3, 4, 12, 245), 0.0f});
    out.texts.push_back({"Ad", Vec2(0.0f, 40.0f), 200.0f, Palette::panelEdge, true});
}

}  // namespace ch
