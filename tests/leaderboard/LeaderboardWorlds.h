#pragma once
// Worlds for the leaderboard tests: the controller alone with its ten rows, the real scenes,
// and an engine built with a chosen configuration and random source.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "content/SceneCatalog.h"
#include "engine/Engine.h"
#include "engine/store/MemoryStore.h"
#include "game/leaderboard/WhenStart.h"
#include "platform/Label.h"
#include "support/SharedCatalog.h"
#include "support/TestServices.h"
#include "support/TestWorld.h"

namespace ch::test {

inline constexpr std::array<Label * WhenStart::*, 10> kRowFields = {
    &WhenStart::birinci,   &WhenStart::ikinci,  &WhenStart::ucuncu,  &WhenStart::dorduncu,
    &WhenStart::besinci,   &WhenStart::altinci, &WhenStart::yedinci, &WhenStart::sekizinci,
    &WhenStart::dokuzuncu, &WhenStart::onuncu};

/// "WhenStart" with ten labels reading "-", in whatever scene index the test starts.
struct BoardWorld {
    WhenStart* board = nullptr;
    std::array<Label*, 10> rows{};
    TestWorld world{[this](int, Scene& scene) {
        board = &scene.create("WhenStart").add<WhenStart>();
        for (std::size_t k = 0; k < rows.size(); ++k) {
            rows[k] = &scene.create("row" + std::to_string(k + 1)).add<Label>("-");
            board->*kRowFields[k] = rows[k];
        }
    }};

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Label* l : rows) {
            out.push_back(l->text);
        }
        return out;
    }
};

/// The game's own scenes on a headless engine without network.
struct MenuWorld {
    const SceneCatalog& catalog = test::sharedCatalog();
    TestWorld world;
    explicit MenuWorld(SystemLanguage language = SystemLanguage::English)
        : world([this](int index, Scene& scene) { catalog.build(index, scene); }, language) {}

    template <class T>
    T& widget(std::string_view name) {
        T* w = world.object(name).get<T>();
        if (w == nullptr) {
            throw std::runtime_error("no such widget on " + std::string(name));
        }
        return *w;
    }
};

/// The action fields of everything posted, in order.
inline std::vector<std::string> actions(const RecordingHttp& http) {
    std::vector<std::string> out;
    for (const auto& s : http.sent) {
        out.push_back(s.field("action"));
    }
    return out;
}

/// An engine over the real scenes with the configuration and secure random source a test gives.
struct ConfiguredWorld {
    const SceneCatalog& catalog = test::sharedCatalog();
    EngineLog log;
    MemoryStore* store = nullptr;
    RecordingHttp* http = nullptr;
    std::unique_ptr<Engine> engine;

    ConfiguredWorld(Config config, std::unique_ptr<SecureRandom> secure = nullptr) {
        EngineServices services;
        auto s = std::make_unique<MemoryStore>();
        auto h = std::make_unique<RecordingHttp>();
        store = s.get();
        http = h.get();
        services.store = std::move(s);
        services.http = std::move(h);
        services.ads = std::make_unique<IdleAds>();
        services.secureRandom = std::move(secure);
        EngineOptions options;
        options.config = std::move(config);
        engine = std::make_unique<Engine>(
            std::move(services), [this](int index, Scene& scene) { catalog.build(index, scene); },
            log, options);
    }
};

}  // namespace ch::test
