/*
 * Folds the engine's state into one 64-bit number, so two runs can be compared by a single value.
 * stateHash() feeds the frame count, scene, time scale, store entries and scene objects into one
 * running FNV-1a hash. Order counts: the same values fed in another order give another result.
 */
#include "app/StateHash.h"

#include <bit>
#include <cstring>
#include <string_view>
#include <variant>

#include "engine/Engine.h"
#include "game/progression/StoreKeys.h"
#include "platform/SceneObject.h"

namespace ch {

namespace {
class Fnv1a {
  public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ = (hash_ ^ p[i]) * 0x100000001b3ULL;
        }
    }
    // The length goes in first to keep neighbouring texts apart: "ab", "c" and "a", "bc" would
    // otherwise feed the same bytes.
    void text(std::string_view s) {
        const std::uint64_t n = s.size();
        bytes(&n, sizeof n);
        bytes(s.data(), s.size());
    }
    void number(std::int64_t v) { bytes(&v, sizeof v); }
    // Hashes the exact bits, so even 0.0f and -0.0f differ.
    void number(float v) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
        bytes(&bits, sizeof bits);
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};
}  // namespace

std::uint64_t stateHash(Engine& engine) {
    Fnv1a h;
    h.number(engine.gameFrames());
    h.number(static_cast<std::int64_t>(engine.sceneIndex()));
    h.number(engine.time().timeScale());
    for (const auto& entry : engine.store().entries()) {
        // Skipped, so stores that differ only in this key hash alike.
        if (entry.key == kInstallKey.name) {
            continue;
        }
        h.text(entry.key);
        // The index of the held type keeps equal-looking values of different types apart.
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
