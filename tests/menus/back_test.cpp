// The back key (Escape, a phone's back button) in the game's own scenes.
#include <gtest/gtest.h>

#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "platform/PanelGroup.h"
#include "platform/TextEntry.h"
#include "support/GameScene.h"

namespace ch {
namespace {

// Sends the back key to whole game scenes and checks what each press closes, opens or leaves. The
// fixture stores a user name before the scene starts, then lets the entry cover fade. Its back()
// also runs one frame, so expectations right after it already see the result, and later frame
// counts start one frame in.
struct BackScene : test::GameScene {
    explicit BackScene(int scene) {
        write(world.store(), kUserName, "me");
        world.start(scene);
        world.frames(30);  // the entry cover has faded
    }
    void back() {
        world.engine().back();
        world.frames(1);
    }
    int scene() { return world.game().sceneIndex(); }
};

TEST(BackKey, TheMainMenuAsksBeforeTheGameEnds) {
    BackScene s(0);
    s.back();
    EXPECT_TRUE(s.shown(names::kQuitQuestion));
    EXPECT_FALSE(s.world.engine().quitRequested());
    s.back();  // the back key again stays
    EXPECT_FALSE(s.shown(names::kQuitQuestion));
    // The question was just closed, so this press opens it again for the No button; the next one
    // does the same for Yes.
    s.back();
    s.press("quitNo");
    EXPECT_FALSE(s.shown(names::kQuitQuestion));
    s.back();
    s.press("quitYes");
    EXPECT_TRUE(s.world.engine().quitRequested());
}

TEST(BackKey, AMenuOnItsWayToAnotherSceneAsksNothing) {
    for (const char* button : {"FadeSt", "goMarket"}) {
        SCOPED_TRACE(button);
        BackScene s(0);
        s.press(button);
        s.world.frames(10);
        s.back();
        EXPECT_FALSE(s.shown(names::kQuitQuestion));
        EXPECT_FALSE(s.world.engine().quitRequested());
    }
}

TEST(BackKey, TheSettingsCloseTheirFieldFirstAndThenThemselves) {
    BackScene s(0);
    s.press(names::kOpenSettings);
    const Vec3 field = s.at(names::kUserNameEntry);
    s.world.engine().pushPointer({PointerEvent::Kind::Down, 0, Vec2(field.x, field.y)});
    s.world.engine().pushPointer({PointerEvent::Kind::Up, 0, Vec2(field.x, field.y)});
    s.world.frames(1);
    // Without a focused field the next press would close the settings themselves, and the order
    // under test would go unchecked.
    ASSERT_NE(s.world.engine().ui().focused(), nullptr);
    s.back();
    EXPECT_EQ(s.world.engine().ui().focused(), nullptr);
    EXPECT_TRUE(s.shown(names::kSettingsScreen));
    s.back();
    EXPECT_FALSE(s.shown(names::kSettingsScreen));
    EXPECT_TRUE(s.shown("MenuGUI"));
    // The press that closed the settings is used up there and does not also reach the menu's
    // question.
    EXPECT_FALSE(s.shown(names::kQuitQuestion));
}

TEST(BackKey, TheShopsAndTheLeaderboardGoBackToTheMenuThroughTheFade) {
    for (int scene : {2, 4, 3}) {
        SCOPED_TRACE(scene);
        BackScene s(scene);
        if (scene != 3) {
            // The tutorial card is open: the key closes it first.
            ASSERT_TRUE(s.shown(names::kTutorialCard));
            s.back();
            s.world.frames(11);
            EXPECT_FALSE(s.shown(names::kTutorialCard));
            EXPECT_EQ(s.scene(), scene);
        }
        s.back();
        // With the frame inside back() this makes 31: the cover is opaque but the old scene still
        // runs. Thirty more make 61, by which time the menu has loaded.
        s.world.frames(30);
        EXPECT_EQ(s.scene(), scene);
        EXPECT_NEAR(s.world.object("FadePanel").get<PanelGroup>()->opacity(), 1.0f, 1e-4f);
        s.world.frames(30);
        EXPECT_EQ(s.scene(), 0);
    }
}

}  // namespace
}  // namespace ch
