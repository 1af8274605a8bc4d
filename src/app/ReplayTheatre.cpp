#include "app/ReplayTheatre.h"

#include "platform/Palette.h"
#include "platform/RenderSettings.h"
#include "platform/SceneId.h"

namespace ch {

namespace {
constexpr Color kBanner = Color::rgba8(6, 10, 24, 215);
constexpr Color kButton = Color::rgba8(14, 26, 52, 240);
constexpr Vec2 kBannerCenter{0.0f, -870.0f};
constexpr Vec2 kBannerSize{1080.0f, 150.0f};
}  // namespace

ReplayTheatre::ReplayTheatre(const SceneCatalog& catalog, RunReplay replay, SystemLanguage language,
                             RenderSettings& shown)
    : replay_(std::move(replay)), language_(language), shown_(shown), ownSky_(shown.sky()) {
    playback_ = std::make_unique<ReplayEngine>(catalog, replay_, log_, language);
    playback_->player().begin();
    shown_.setSky(playback_->engine().renderSettings().sky());
}

ReplayTheatre::~ReplayTheatre() {
    shown_.setSky(ownSky_);
}

bool ReplayTheatre::frame(float realSeconds, std::span<const PointerEvent> events) {
    const bool more = play(realSeconds, events);
    if (!more && onClosed) {
        onClosed();
    }
    return more;
}

bool ReplayTheatre::play(float realSeconds, std::span<const PointerEvent> events) {
    if (backControl_.pressed(events)) {
        leaving_ = true;
    }
    if (leaving_) {
        return false;
    }
    ReplayPlayer& player = playback_->player();
    if (player.finished()) {
        if (!told_) {
            told_ = true;
            if (onEnded) {
                onEnded(player.ending());
            }
        }
        // A run that ended its scene (the closing fade) has nothing left to show; one whose
        // frames ran out first stays on its last picture a moment.
        if (playback_->engine().sceneIndex() != toIndex(SceneId::Run)) {
            return false;
        }
        linger_ += realSeconds;
        return linger_ < kLinger;
    }
    // The recorded frames at the pace they were played: as many as the window's time covers.
    owed_ += realSeconds;
    for (int n = 0; n < kMaxFramesPerFrame && !player.finished(); ++n) {
        const std::size_t next = player.framesPlayed();
        if (next < replay_.frames.size() && owed_ < replay_.frames[next].seconds && n > 0) {
            break;
        }
        if (next < replay_.frames.size()) {
            owed_ -= replay_.frames[next].seconds;
        }
        player.step();
    }
    // A window far behind (a slow machine) does not try to catch up all at once.
    owed_ = std::min(owed_, 0.25);
    shown_.setSky(playback_->engine().renderSettings().sky());
    return true;
}

EngineScene& ReplayTheatre::scene() {
    return playback_->engine().currentScene();
}

void ReplayTheatre::draw(OverlayDraw& out) const {
    // The watched run's own overlays first (a video it watched), then the banner over them.
    playback_->ads().draw(out);
    const bool turkish = language_ == SystemLanguage::Turkish;
    out.quads.push_back({kBannerCenter, kBannerSize, kBanner, 0.0f});
    out.texts.push_back({turkish ? "TEKRAR" : "REPLAY", kBannerCenter + Vec2(60.0f, 0.0f), 72.0f,
                         Palette::panelEdge, true});
    out.quads.push_back({kBackCenter, kBackSize + Vec2(6.0f), Palette::panelEdge, 30.0f});
    out.quads.push_back({kBackCenter, kBackSize, kButton, 27.0f});
    out.texts.push_back({turkish ? "GERİ" : "BACK", kBackCenter, 52.0f, Palette::text, true});
}

}  // namespace ch
