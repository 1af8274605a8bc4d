/*
 * Checks what a run scene looks like straight after start(), with no frames run by the tests
 * themselves. Stored choices are written, and objects moved through the RunWorld tweak, before
 * start(), because the creation steps work from them. The results are then read from the scene
 * objects, the Player's parts, the course generator and the render settings.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "platform/RenderSettings.h"
#include "platform/Time.h"
#include "run/RunWorld.h"

namespace ch {
namespace {

const char* const kModels[] = {"ball1", "ball2", "ball3", "ball4", "ball5"};
// Trail 4 stands for the flags and is resolved by the stored country: country 2 gives trailUS and
// country 6 gives trailItaly, while trail 5 is the last name here.
const char* const kTrails[] = {"trail1",      "trail2",     "trail3",     "trailTr",    "trailUS",
                               "trailRussia", "trailChina", "trailIndia", "trailItaly", "trail5"};

// Collects every active object in the order of the array, so two models shown at once, or none,
// give a different list. The count has to match the array, whose size is lost when it is passed as
// a pointer.
std::vector<std::string> shown(test::RunWorld& w, const char* const* names, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        if (w.object(names[i]).activeSelf()) {
            out.emplace_back(names[i]);
        }
    }
    return out;
}

TEST(Creation, DressesTheRunFromTheStore) {
    using V = std::vector<std::string>;
    // A ball of -1 marks the case that writes nothing to the store; the other -1 values in that
    // row are never used. It expects the same as the row of zeros, so an unset choice and a stored
    // 0 dress the run alike.
    const struct {
        int ball, trail, country, sky, platform;
        V models, trails;
        const char* skyName;
        int templateC;
    } cases[] = {
        // Nothing stored at all.
        {-1, -1, -1, -1, -1, {"ball1"}, {"trail1"}, "NeonNight", 1},
        {0, 0, 0, 0, 0, {"ball1"}, {"trail1"}, "NeonNight", 1},
        {3, 4, 2, 2, 4, {"ball3"}, {"trailUS"}, "DeepSpace", 4},
        {5, 5, 0, 1, 5, {"ball5"}, {"trail5"}, "SunsetGrid", 5},
        {2, 4, 6, 0, 2, {"ball2"}, {"trailItaly"}, "NeonNight", 2},
        // The flag trail without a flag shows no trail; values out of range change nothing.
        {6, 4, 0, 3, 9, {}, {}, "NeonNight", 0},
        {1, 7, 1, -2, 1, {"ball1"}, {}, "NeonNight", 1},
    };
    for (const auto& c : cases) {
        test::RunWorld w;
        if (c.ball != -1) {
            write(w.store(), kCurrentBall, c.ball);
            write(w.store(), kCurrentTrail, c.trail);
            write(w.store(), kTrailCountry, c.country);
            write(w.store(), kCurrentSkybox, c.sky);
            write(w.store(), kCurrentPlatform, c.platform);
        }
        w.start();
        SCOPED_TRACE(testing::Message() << "ball " << c.ball << " trail " << c.trail << " flag "
                                        << c.country << " sky " << c.sky);
        EXPECT_EQ(shown(w, kModels, 5), c.models);
        EXPECT_EQ(shown(w, kTrails, 10), c.trails);
        // Skies 0, 1 and 2 are NeonNight, SunsetGrid and DeepSpace; the out-of-range 3 and -2
        // leave NeonNight in place.
        EXPECT_EQ(w.engine().renderSettings().sky()->name, c.skyName);
        // A platform of 0 or none stored becomes 1, and 4 stays 4, but the out-of-range 9 leaves
        // 0, for which no platform is laid.
        EXPECT_EQ(w.generator().templateC, c.templateC);
        // The first stretch bears the skin the controller handed over, or nothing at all.
        EXPECT_EQ(w.platforms(), c.templateC == 0 ? 0 : 101);
        EXPECT_FALSE(w.column().canControl);
        EXPECT_FLOAT_EQ(w.engine().time().timeScale(), 1.4f);
    }
}

TEST(Creation, TheTargetGoesFiveAheadRoundedToEven) {
    const struct {
        float ballZ, targetZ;
    } cases[] = {{0.0f, 5.0f}, {1.5f, 6.0f}, {2.5f, 8.0f}, {-3.2f, 2.0f}};
    for (const auto& c : cases) {
        // The ball has to be moved in the tweak, which runs before the creation steps that place
        // the target.
        test::RunWorld w(SystemLanguage::English, [&](Scene& s) {
            s.find(names::kBall)->setPosition({0.0f, 0.0f, c.ballZ});
        });
        w.start();
        EXPECT_EQ(w.object(names::kTarget).position(), Vec3(0.0f, 0.0f, c.targetZ)) << c.ballZ;
    }
}

TEST(Creation, NameAndBestScore) {
    test::RunWorld fresh;
    fresh.start();
    // With no name stored the text keeps its separating space, and the missing best reads as 0. A
    // stored 57.0 is shown below without decimals.
    EXPECT_EQ(fresh.player().parts().nameNScore->text, " (0)");
    test::RunWorld known;
    write(known.store(), kUserName, "user123456789");
    write(known.store(), kCurrentHighScore, 57.0f);
    known.start();
    EXPECT_EQ(known.player().parts().nameNScore->text, "user123456789 (57)");
    EXPECT_EQ(known.player().rb(), known.object(names::kBall).get<RigidBody>());
}

TEST(Creation, TheSceneStartsCoveredWithPanelsParked) {
    test::RunWorld w;
    w.start();
    Player& p = w.player();
    EXPECT_EQ(p.parts().fadePanel->opacity(), 1.0f);
    EXPECT_EQ(p.parts().startPanel->opacity(), 0.0f);
    EXPECT_FALSE(p.parts().startPanel->interactable());
    EXPECT_EQ(p.parts().mainPanel->opacity(), 0.0f);
    EXPECT_FALSE(p.parts().skipButton->interactable());
    EXPECT_EQ(p.parts().skipButton->object().name(), "skipFinal1");
    EXPECT_EQ(p.parts().radialChamber->fillAmount(), 1.0f);
    // The ball is held out of the physics until the run begins; beginRun in RunWorld asserts that
    // this has been lifted after the start transition.
    EXPECT_TRUE(p.rb()->isKinematic());
    // These three panels wait at one shared marker, so their positions must equal it exactly.
    for (SceneObject* o : {p.parts().losePanelGUI, p.parts().watchAdMenu, p.parts().infoMenu}) {
        EXPECT_EQ(o->position(), p.parts().losePanelLoc->position()) << o->name();
    }
    for (SceneObject* o : {p.parts().realJetpack, p.parts().doublejumpIcon, p.parts().x2speedIcon,
                           p.parts().destroySlider}) {
        EXPECT_FALSE(o->activeSelf()) << o->name();
    }
    EXPECT_EQ(p.parts().moneyTxt->text, "0");
    EXPECT_NE(w.object(names::kWatchAd).get<Button>(), nullptr);
    EXPECT_TRUE(w.object(names::kRespawnPlatform).compareTag("ground"));
}

}  // namespace
}  // namespace ch
