#pragma once
// A scene of the game, made by the game's own scene builders, on a real headless engine.

#include <memory>
#include <string>

#include "content/SceneCatalog.h"
#include "game/progression/StoreKeys.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "support/SharedCatalog.h"
#include "support/TestWorld.h"

namespace ch::test {

struct GameScene {
    explicit GameScene(SystemLanguage language = SystemLanguage::English,
                       std::unique_ptr<RewardedAds> ads = nullptr)
        : world([this](int index, Scene& scene) { catalog.build(index, scene); }, language, 1,
                std::move(ads)) {}

    const SceneCatalog& catalog = test::sharedCatalog();
    TestWorld world;

    std::string text(const std::string& name) { return world.object(name).get<Label>()->text; }
    bool on(const std::string& button) {
        return world.object(button).get<Button>()->interactable();
    }
    bool shown(const std::string& name) { return world.object(name).activeSelf(); }
    Vec3 at(const std::string& name) { return world.object(name).position(); }
    /// Presses the button and runs the frame that handles the press.
    void press(const std::string& button) {
        world.press(button);
        world.frames(1);
    }
    float money() { return read(world.store(), kCurrentMoney); }
};

}  // namespace ch::test
