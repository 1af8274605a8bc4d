#include "engine/store/SaveWatch.h"

namespace ch {

namespace {
// The notice is a strip along the bottom edge of the 1080 x 1920 canvas (canvas units, origin at
// the centre), below the lowest buttons of every scene (the main menu's exit ends at -900).
constexpr Vec2 kNoticeCenter(0.0f, -934.0f);
constexpr Vec2 kNoticeSize(600.0f, 48.0f);
constexpr float kNoticeCorner = 14.0f;
constexpr float kNoticeFont = 30.0f;
}  // namespace

SaveWatch::SaveWatch(SqliteStore& store, const SystemLanguage& language)
    : store_(store), language_(language) {}

void SaveWatch::update(float realSeconds, std::span<const PointerEvent>) {
    if (!store_.dirty()) {
        sinceTry_ = 0.0f;
        return;
    }
    sinceTry_ += realSeconds;
    if (sinceTry_ >= kRetrySeconds) {
        sinceTry_ = 0.0f;
        store_.retrySaving();
    }
}

std::string SaveWatch::notice() const {
    const bool turkish = language_ == SystemLanguage::Turkish;
    switch (store_.saving()) {
        case SqliteStore::Saving::ok:
            return {};
        case SqliteStore::Saving::pausedDiskFull:
            return turkish ? "Kayıt duraklatıldı: disk dolu" : "Saving paused: disk full";
        case SqliteStore::Saving::paused:
            break;
    }
    return turkish ? "Kayıt duraklatıldı" : "Saving paused";
}

void SaveWatch::draw(OverlayDraw& out) const {
    std::string text = notice();
    if (text.empty()) {
        return;
    }
    out.quads.push_back(
        {kNoticeCenter, kNoticeSize, Color{0.08f, 0.08f, 0.1f, 0.78f}, kNoticeCorner});
    out.texts.push_back(
        {std::move(text), kNoticeCenter, kNoticeFont, Color{1.0f, 0.84f, 0.42f, 1.0f}, false});
}

}  // namespace ch
