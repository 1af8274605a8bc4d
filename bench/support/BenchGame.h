#pragma once
// The game's own engine and scenes, headless, on a memory store: what the frame benchmarks time.

#include <memory>
#include <utility>

#include "content/SceneCatalog.h"
#include "engine/Engine.h"
#include "engine/log/EngineLog.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "platform/HttpClient.h"

namespace ch::bench {

inline constexpr float kFrame = 1.0f / 60.0f;  // real seconds of one headless frame

// Building the procedural assets takes a moment; every game of one benchmark program shares them.
inline const SceneCatalog& catalog() {
    static const SceneCatalog c;
    return c;
}

struct BenchGame {
    EngineLog log;
    std::unique_ptr<Engine> engine;

    explicit BenchGame(EngineOptions options = {},
                       std::unique_ptr<HttpClient> http = std::make_unique<OfflineHttpClient>()) {
        EngineServices s;
        s.store = std::make_unique<MemoryStore>();
        s.http = std::move(http);
        engine = std::make_unique<Engine>(
            std::move(s), [](int i, Scene& scene) { catalog().build(i, scene); }, log,
            std::move(options));
    }
};

}  // namespace ch::bench
