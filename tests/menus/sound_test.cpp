// The scenes' sounds: a click for every button and drop-down (the run's too), the menus' music,
// and the sound and music levels of the settings screen.
#include <gtest/gtest.h>

#include <string>

#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/Slider.h"
#include "support/GameScene.h"

namespace ch {
namespace {

TEST(MenuSounds, EveryButtonAndDropDownClicksWhenPressed) {
    const struct {
        int scene;
        const char* button;
    } cases[] = {{0, "openSettings"},
                 {1, "pauseRun"},
                 {2, "ballClick"},
                 {3, "goMenu"},
                 {4, "JetpackUpgrade"}};
    for (const auto& c : cases) {
        test::GameScene g;
        write(g.world.store(), kUserName, "me");
        g.world.start(c.scene);
        int pressable = 0;
        for (SceneObject* o : g.world.scene().objects()) {
            for (Widget* w : {static_cast<Widget*>(o->get<Button>()),
                              static_cast<Widget*>(o->get<Dropdown>())}) {
                if (w != nullptr) {
                    ++pressable;
                    ASSERT_TRUE(w->pressSound) << c.scene << " " << o->name();
                    EXPECT_EQ(w->pressSound->name, "button") << o->name();
                }
            }
        }
        EXPECT_GE(pressable, 1) << c.scene;
        g.world.frames(2);
        g.press(c.button);
        EXPECT_EQ(g.world.audio().count("button"), 1) << c.scene;
    }
}

TEST(MenuSounds, TheMenusShareOneLoopThatGoesOnFromSceneToScene) {
    test::GameScene g;
    write(g.world.store(), kUserName, "me");
    g.world.start(0);
    auto& audio = g.world.audio();
    ASSERT_TRUE(audio.music);
    EXPECT_EQ(audio.music->name, "menuMusic");
    const auto loop = audio.music;
    for (int scene : {2, 4, 3, 0}) {
        g.world.engine().loadScene(scene);
        g.world.frames(1);
        EXPECT_EQ(audio.music, loop) << scene;  // the same clip: the device keeps it playing
    }
}

TEST(MenuSounds, SoundAndMusicLevelsAreStoredAndComeBack) {
    test::GameScene g;
    write(g.world.store(), kUserName, "me");
    g.world.start(0);
    auto& audio = g.world.audio();
    auto slider = [&](const char* name) -> Slider& { return *g.world.object(name).get<Slider>(); };
    // A fresh install plays everything at full level and stores nothing for it.
    EXPECT_EQ(audio.effectsLevel, 1.0f);
    EXPECT_EQ(audio.musicLevel, 1.0f);
    g.press(names::kOpenSettings);
    EXPECT_EQ(slider("soundS").value(), 100.0f);
    EXPECT_EQ(slider("musicS").value(), 100.0f);
    EXPECT_EQ(g.world.store().find(kSoundAttenuation.name), nullptr);
    EXPECT_EQ(g.world.store().find(kMusicAttenuation.name), nullptr);

    // Heard at once, and stored.
    g.world.engine().ui().slide(slider("soundS"), 25.0f);
    g.world.engine().ui().slide(slider("musicS"), 0.0f);
    g.world.frames(1);
    EXPECT_EQ(audio.effectsLevel, 0.25f);
    EXPECT_EQ(audio.musicLevel, 0.0f);
    EXPECT_EQ(read(g.world.store(), kSoundAttenuation), 0.75f);
    EXPECT_EQ(read(g.world.store(), kMusicAttenuation), 1.0f);

    // Every scene applies them when it starts; the sliders show them again.
    audio.setLevels(1.0f, 1.0f);
    g.world.engine().loadScene(2);
    g.world.frames(1);
    EXPECT_EQ(audio.effectsLevel, 0.25f);
    EXPECT_EQ(audio.musicLevel, 0.0f);
    g.world.engine().loadScene(0);
    g.world.frames(1);
    g.press(names::kOpenSettings);
    EXPECT_EQ(slider("soundS").value(), 25.0f);
    EXPECT_EQ(slider("musicS").value(), 0.0f);
}

}  // namespace
}  // namespace ch
