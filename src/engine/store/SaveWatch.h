#pragma once

#include <span>
#include <string>

#include "engine/Overlay.h"
#include "engine/store/SqliteStore.h"
#include "platform/Language.h"

namespace ch {

/// Keeps the store saving while the game runs: tries again, on later frames, the writes the file
/// did not take, and while they wait shows a small notice over the game ("Saving paused: disk
/// full", or "Saving paused" when the reason is another), in the display language. It is an
/// overlay of the engine, so it runs in every frame, a frame held under a video included, and
/// never covers the game.
class SaveWatch final : public Overlay {
  public:
    /// Real seconds between two tries while writes wait: often enough that every value is in the
    /// file a moment after the disk has room again, rare enough to cost nothing while it has none.
    static constexpr float kRetrySeconds = 1.0f;

    /// `language` is read at each draw (a change shows at once); it must outlive the watch.
    SaveWatch(SqliteStore& store, const SystemLanguage& language);

    bool covering() const override { return false; }
    void update(float realSeconds, std::span<const PointerEvent> events) override;
    void draw(OverlayDraw& out) const override;

    /// The notice shown now; "" when saving goes on.
    std::string notice() const;

  private:
    SqliteStore& store_;
    const SystemLanguage& language_;
    float sinceTry_ = 0.0f;  // real seconds since the last try
};

}  // namespace ch
