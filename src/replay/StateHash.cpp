#include "replay/StateHash.h"

#include <bit>
#include <string_view>
#include <variant>

#include "engine/Engine.h"
#include "engine/store/ContentHash.h"
#include "game/progression/StoreKeys.h"
#include "platform/SceneObject.h"

namespace ch {

namespace {
// The game's figures go in by their exact bits, so builds agree only on exactly equal numbers.
class StateDigest {
  public:
    void text(std::string_view s) { hash_.text(s); }
    void number(std::int64_t v) { hash_.number(static_cast<std::uint64_t>(v)); }
    void number(float v) { hash_.number(std::bit_cast<std::uint32_t>(v)); }
    std::uint64_t value() const { return hash_.value(); }

  private:
    ContentHash hash_;
};
}  // namespace

std::uint64_t stateHash(Engine& engine) {
    StateDigest h;
    h.number(engine.gameFrames());
    h.number(static_cast<std::int64_t>(engine.sceneIndex()));
    h.number(engine.time().timeScale());
    for (const auto& entry : engine.store().entries()) {
        // The install's secret, the best run's replay, and what the score server has heard or
        // been sent (the day's best goes with a ticket, which a replay plays without): a session
        // offline plays the same game as one online.
        if (entry.key == kInstallKey.name || entry.key == kBestRunReplay.name ||
            entry.key == kBestRunTicket.name || entry.key == kBestRunPosted.name ||
            entry.key == kScoreUnposted.name || entry.key == kDailyBest.name ||
            entry.key == kDailyBestDay.name) {
            continue;
        }
        h.text(entry.key);
        h.number(static_cast<std::int64_t>(entry.value.index()));
        std::visit(
            [&h](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>) {
                    h.text(v);
                } else if constexpr (std::is_same_v<V, float>) {
                    h.number(v);
                } else {
                    h.number(static_cast<std::int64_t>(v));
                }
            },
            entry.value);
    }
    for (const SceneObject* o : engine.scene().objects()) {
        // What only shows (the run's praise and marks) is not the game's state.
        if (o->showOnly()) {
            continue;
        }
        h.text(o->name());
        h.number(static_cast<std::int64_t>(o->activeSelf()));
        const Vec3 p = o->position();
        const Quat r = o->rotation();
        for (const float v : {p.x, p.y, p.z, r.x, r.y, r.z, r.w}) {
            h.number(v);
        }
    }
    return h.value();
}

}  // namespace ch
