/*
 * Times frames in rounds and, when a round's median is too long, moves one rung down the ladder.
 * update drives everything, once per frame: it looks for a foreign change in the store, lets
 * frames settle, collects samples, then finishes or calls step, which begins the next round.
 * quality_ and antiAliasing_ mirror the probe's own last writes, so they must change together with
 * the store.
 */
#include "app/QualityProbe.h"

#include <algorithm>

#include "game/progression/StoreKeys.h"
#include "game/settings/GraphicsTables.h"

namespace ch {

QualityProbe::QualityProbe(Store& store, RenderSettings& render, float refreshHz,
                           std::function<void(float cap)> pixelCap)
    : store_(store),
      render_(render),
      refreshHz_(refreshHz > 0.0f ? refreshHz : 60.0f),
      pixelCap_(std::move(pixelCap)),
      quality_(store.getString(kGraphicS.name)),
      antiAliasing_(store.getString(kAntiAliasing.name)) {
    frames_.reserve(kMeasuredFrames);
}

bool QualityProbe::untouched() const {
    return store_.getString(kGraphicS.name) == quality_ &&
           store_.getString(kAntiAliasing.name) == antiAliasing_;
}

void QualityProbe::update(float realSeconds, std::span<const PointerEvent>) {
    if (finished_) {
        return;
    }
    // The game writes its own first choices as the menu starts; from then on a change that is
    // not the probe's is the player's.
    if (seen_ == 0) {
        quality_ = store_.getString(kGraphicS.name);
        antiAliasing_ = store_.getString(kAntiAliasing.name);
    } else if (!untouched()) {
        finished_ = true;
        return;
    }
    if (++seen_ <= kSettleFrames) {
        return;
    }
    frames_.push_back(realSeconds);
    if (static_cast<int>(frames_.size()) < kMeasuredFrames) {
        return;
    }
    auto middle = frames_.begin() + static_cast<std::ptrdiff_t>(frames_.size() / 2);
    std::nth_element(frames_.begin(), middle, frames_.end());
    const float median = *middle;
    frames_.clear();
    // At 60 Hz with a sync count of 1 the paced frame is 16.7 ms and the limit 20.8 ms; a count of
    // 2 doubles both. The last rung is kept however slow it is.
    const float paced = static_cast<float>(std::max(1, render_.vSyncCount())) / refreshHz_;
    if (median <= paced * kSlack || rung_ + 1 >= static_cast<int>(kLadder.size())) {
        finished_ = true;
        return;
    }
    step();
}

void QualityProbe::step() {
    ++rung_;
    // Not 0, which would make update take a new baseline and miss a player's change.
    seen_ = 1;  // the store was read: the next frames settle the new rung
    const Rung& r = kLadder[static_cast<std::size_t>(rung_)];
    if (!r.quality.empty()) {
        quality_ = r.quality;
        store_.setString(kGraphicS.name, quality_);
    }
    if (!r.antiAliasing.empty()) {
        antiAliasing_ = r.antiAliasing;
        store_.setString(kAntiAliasing.name, antiAliasing_);
    }
    applyStoredGraphics(store_, render_);
    if (r.pixelCap > 0.0f && pixelCap_) {
        pixelCap_(r.pixelCap);
    }
}

}  // namespace ch
