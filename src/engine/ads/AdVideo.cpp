/*
 * Steps a rewarded video through its length and lists the shapes that show it. update() moves the
 * elapsed time and picks the state; draw() and secondsLeft() only read that time. A Closed from a
 * press is not remembered as a state, so the caller must drop the video at the first result other
 * than Playing.
 */
#include "engine/ads/AdVideo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Palette.h"

namespace ch {

namespace {

constexpr Vec2 kScreenCenter{0.0f, 120.0f};
constexpr Vec2 kScreenSize{940.0f, 540.0f};
constexpr float kBarY = -260.0f;
constexpr Vec2 kBarSize{860.0f, 18.0f};
}  // namespace

AdVideo::State AdVideo::update(float realSeconds, std::span<const PointerEvent> events) {
    // Checked before time advances, so a press in the frame that would reach the end still gives
    // Closed, not Watched.
    if (close_.pressed(events)) {
        closePressed_ = true;
        return State::Closed;
    }
    elapsed_ += std::max(0.0f, realSeconds);
    // Tested before the full length: with 5 s and closeAt 1, one long frame from 0.5 to 6 still
    // closes early. A closeAt at or past the length is ignored.
    if (closeAt_ >= 0.0f && elapsed_ >= closeAt_ && closeAt_ < seconds_) {
        return State::Closed;
    }
    return elapsed_ >= seconds_ ? State::Watched : State::Playing;
}

int AdVideo::secondsLeft() const {
    // With 0.8 s left this gives 1; 0 appears only once the length is reached.
    return static_cast<int>(std::ceil(std::max(0.0f, seconds_ - elapsed_)));
}

void AdVideo::draw(OverlayDraw& out) const {
    out.quads.push_back({Vec2(0.0f), Vec2(1080.0f, 1920.0f), Palette::videoShade, 0.0f});
    // The "video": a framed screen with a slow pulse, so it reads as playing.
    out.quads.push_back({kScreenCenter, kScreenSize + Vec2(8.0f), Palette::panelEdge, 30.0f});
    const float pulse = 0.5f + 0.5f * std::sin(elapsed_ * 3.0f);
    Color screen = Palette::videoScreen;
    screen.b += 0.08f * pulse;
    out.quads.push_back({kScreenCenter, kScreenSize, screen, 26.0f});
    out.texts.push_back(
        {"Ad", kScreenCenter + Vec2(0.0f, 40.0f), 200.0f, Palette::panelEdge, true});
    out.texts.push_back(
        {"Rewarded video", kScreenCenter + Vec2(0.0f, -140.0f), 52.0f, Palette::textDim, false});

    // Seconds left, top left, and the progress bar under the screen.
    const Vec2 countdown{-430.0f, 840.0f};
    out.quads.push_back({countdown, Vec2(120.0f), Palette::panelEdge, 60.0f});
    out.quads.push_back({countdown, Vec2(108.0f), Palette::videoScreen, 54.0f});
    out.texts.push_back({std::to_string(secondsLeft()), countdown, 60.0f, Palette::text, true});
    // A zero length counts as full, avoiding a division by zero.
    const float progress = seconds_ > 0.0f ? std::clamp(elapsed_ / seconds_, 0.0f, 1.0f) : 1.0f;
    out.quads.push_back({Vec2(0.0f, kBarY), kBarSize, Palette::videoTrack, kBarSize.y * 0.5f});
    if (progress > 0.0f) {
        const float width = kBarSize.x * progress;
        // The centre shifts with the width to pin the left edge at -430: progress 0.25 gives width
        // 215, centre -322.5.
        out.quads.push_back({Vec2(-kBarSize.x * 0.5f + width * 0.5f, kBarY),
                             Vec2(width, kBarSize.y), Palette::panelEdge, kBarSize.y * 0.5f});
    }

    out.quads.push_back({kCloseCenter, kCloseSize, Palette::videoClose, kCloseSize.x * 0.5f});
    out.texts.push_back({"X", kCloseCenter, 64.0f, Palette::text, true});
}

}  // namespace ch
