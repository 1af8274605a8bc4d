#include <gtest/gtest.h>

#include <string>

#include "game/SceneNames.h"
#include "game/progression/TokenSystem.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/PanelGroup.h"
#include "support/GameScene.h"

namespace ch {
namespace {

constexpr int kShop = 4;

// The upgrade shop as the game builds it.
struct Shop : test::GameScene {
    using GameScene::GameScene;
    // How many of the marks 1..8 of a row are cyan; they must be the first ones.
    int cyanMarks(const std::string& prefix) {
        // Before mark i is counted, cyan must equal i - 1. With marks 1, 2 and 4 coloured, mark 4
        // finds cyan at 2 instead of 3 and the check fails.
        int cyan = 0;
        for (int i = 1; i <= 8; ++i) {
            const Color c = world.object(prefix + std::to_string(i)).get<Image>()->color;
            if (c == TokenSystem::kReachedMark) {
                EXPECT_EQ(cyan, i - 1) << prefix << i << " is cyan after an uncoloured mark";
                ++cyan;
            }
        }
        return cyan;
    }
};

// One row of the shop: the store key of its level, the object names of its cost label and button,
// and the prefix to which cyanMarks adds 1 to 8.
struct Power {
    IntKey key;
    const char* label;
    const char* button;
    const char* marks;
};
const Power kPowers[3] = {{kCurrentJetpack, "jetpackMoney", "JetpackUpgrade", "jpImg"},
                          {kCurrentDoubleJump, "djMoney", "DoubleJumpUpgrade", "djImg"},
                          {kCurrentX2Speed, "x2Money", "x2SpeedUpgrade", "x2Img"}};

// The cost doubles with each level, 10 at level 0 and 10 * 2^7 = 1280 at level 7. Level 8 is the
// cap: no cost is left to show and the button is off.
TEST(UpgradeShop, EveryLevelShowsItsCostAndMarks) {
    const struct {
        int level;
        const char* english;
        const char* turkish;
        int cyan;
        bool buttonOn;
    } ladder[] = {
        {0, "COST: 10", "FİYAT: 10", 0, true},
        {1, "COST: 20", "FİYAT: 20", 1, true},
        {2, "COST: 40", "FİYAT: 40", 2, true},
        {3, "COST: 80", "FİYAT: 80", 3, true},
        {4, "COST: 160", "FİYAT: 160", 4, true},
        {5, "COST: 320", "FİYAT: 320", 5, true},
        {6, "COST: 640", "FİYAT: 640", 6, true},
        {7, "COST: 1280", "FİYAT: 1280", 7, true},
        {8, "MAX", "MAX", 8, false},
    };
    for (SystemLanguage language :
         {SystemLanguage::English, SystemLanguage::Turkish, SystemLanguage::Other}) {
        for (const auto& step : ladder) {
            // A new scene for each step, with all three rows at the same level, so nothing shown
            // for one level can carry over to the next.
            Shop shop(language);
            for (const Power& p : kPowers) {
                write(shop.world.store(), p.key, step.level);
            }
            shop.world.start(kShop);
            shop.world.frames(2);
            for (const Power& p : kPowers) {
                // Only Turkish has its own texts here; Other must fall back to the English ones.
                const char* expected =
                    language == SystemLanguage::Turkish ? step.turkish : step.english;
                EXPECT_EQ(shop.text(p.label), expected) << p.label;
                EXPECT_EQ(shop.cyanMarks(p.marks), step.cyan) << p.marks;
                EXPECT_EQ(shop.on(p.button), step.buttonOn) << p.button;
            }
        }
    }
}

TEST(UpgradeShop, ALevelOutsideTheLadderLeavesItsRowAlone) {
    Shop shop;
    write(shop.world.store(), kCurrentJetpack, 9);
    write(shop.world.store(), kCurrentDoubleJump, -1);
    shop.world.start(kShop);
    shop.world.object("jetpackMoney").get<Label>()->text = "scene text";
    shop.world.frames(2);
    EXPECT_EQ(shop.text("jetpackMoney"), "scene text");
    EXPECT_EQ(shop.cyanMarks("jpImg"), 0);
    EXPECT_EQ(shop.cyanMarks("djImg"), 0);
    EXPECT_TRUE(shop.on(names::kJetpackUpgrade));
    EXPECT_EQ(shop.text("x2Money"), "COST: 10");
}

TEST(UpgradeShop, APressInTheFirstFrameDoesNothing) {
    Shop shop;
    write(shop.world.store(), kCurrentMoney, 100.0f);
    shop.world.start(kShop);
    // Handled before the first after-frame step has kept any cost.
    shop.world.press(names::kJetpackUpgrade);
    shop.world.frames(1);
    EXPECT_EQ(shop.money(), 100.0f);
    EXPECT_EQ(read(shop.world.store(), kCurrentJetpack), 0);
    // The second frame reads the cost the scene gave the label.
    shop.world.press(names::kJetpackUpgrade);
    shop.world.frames(1);
    EXPECT_EQ(shop.money(), 90.0f);
    EXPECT_EQ(read(shop.world.store(), kCurrentJetpack), 1);
    EXPECT_EQ(shop.text("jetpackMoney"), "COST: 20");
}

TEST(UpgradeShop, TooFewCrystalsBuyNothingAndExactlyEnoughBuys) {
    Shop shop(SystemLanguage::Turkish);
    write(shop.world.store(), kCurrentMoney, 9.0f);
    shop.world.start(kShop);
    shop.world.frames(1);
    shop.world.press(names::kDoubleJumpUpgrade);
    shop.world.frames(2);
    EXPECT_EQ(shop.money(), 9.0f);
    EXPECT_EQ(read(shop.world.store(), kCurrentDoubleJump), 0);
    write(shop.world.store(), kCurrentMoney, 10.0f);
    shop.world.press(names::kDoubleJumpUpgrade);  // "FİYAT: 10" gives 10 as well
    shop.world.frames(2);
    EXPECT_EQ(shop.money(), 0.0f);
    EXPECT_EQ(read(shop.world.store(), kCurrentDoubleJump), 1);
}

TEST(UpgradeShop, TooFewCrystalsShakeTheCostAndALevelBoughtChimes) {
    for (const Power& p : kPowers) {
        SCOPED_TRACE(p.button);
        Shop s;
        write(s.world.store(), kCurrentMoney, 9.0f);
        s.world.start(kShop);
        s.world.frames(2);
        // Taken before the refused press, as the position the label has to return to. Three frames
        // later it must be away from it, and 40 frames after that exactly back.
        const Vec3 rest = s.world.object(p.label).localPosition();
        s.press(p.button);
        s.world.frames(3);
        EXPECT_EQ(s.world.audio().count("refusal"), 1);
        EXPECT_NE(s.world.object(p.label).localPosition(), rest);
        s.world.frames(40);
        EXPECT_EQ(s.world.object(p.label).localPosition(), rest);
        EXPECT_EQ(read(s.world.store(), p.key), 0);

        write(s.world.store(), kCurrentMoney, 10.0f);
        s.press(p.button);
        EXPECT_EQ(s.world.audio().count("purchase"), 1);
        // The count covers the whole life of the scene, so it stays at the 1 from the refused
        // press; a purchase that also played the refusal would make it 2.
        EXPECT_EQ(s.world.audio().count("refusal"), 1);
        EXPECT_EQ(read(s.world.store(), p.key), 1);
    }
}

TEST(UpgradeShop, EachPowerUpClimbsToItsCapOnItsOwn) {
    for (const Power& raised : kPowers) {
        Shop shop;
        // All eight levels cost 10 + 20 + ... + 1280 = 2550, so 2600 pays for the full climb and
        // leaves 50.
        write(shop.world.store(), kCurrentMoney, 2600.0f);
        shop.world.start(kShop);
        shop.world.frames(1);
        for (int i = 0; i < 9; ++i) {  // the ninth press meets a switched-off button
            shop.world.press(raised.button);
            shop.world.frames(2);
        }
        EXPECT_EQ(read(shop.world.store(), raised.key), 8) << raised.button;
        EXPECT_EQ(shop.money(), 50.0f) << "0 to 8 costs 2550";
        EXPECT_EQ(shop.text(raised.label), "MAX");
        EXPECT_FALSE(shop.on(raised.button));
        EXPECT_EQ(shop.cyanMarks(raised.marks), 8);
        // The other two rows must still look like level 0, which catches a press that raises or
        // redraws the wrong row.
        for (const Power& other : kPowers) {
            if (other.key.name == raised.key.name) {
                continue;
            }
            EXPECT_EQ(read(shop.world.store(), other.key), 0);
            EXPECT_EQ(shop.text(other.label), "COST: 10");
            EXPECT_TRUE(shop.on(other.button));
            EXPECT_EQ(shop.cyanMarks(other.marks), 0);
        }
    }
}

TEST(UpgradeShop, TooFewCrystalsSayItForTwoSecondsAndDimTheButtonsTheyDoNotCover) {
    Shop s(SystemLanguage::Turkish);
    write(s.world.store(), kCurrentMoney, 15.0f);
    write(s.world.store(), kCurrentX2Speed, 1);  // costs 20
    s.world.start(kShop);
    s.world.frames(2);
    auto dimmed = [&](const char* button) { return s.world.object(button).get<Button>()->dimmed; };
    auto message = [&] { return s.world.object("notEnough").get<PanelGroup>()->opacity(); };
    // 15 crystals cover a first level (10), not a second one (20).
    EXPECT_FALSE(dimmed(names::kJetpackUpgrade));
    EXPECT_TRUE(dimmed(names::kX2SpeedUpgrade));
    EXPECT_EQ(message(), 0.0f);
    EXPECT_EQ(s.text("notEnoughTxt"), "Yeterli kristal yok");
    s.press(names::kX2SpeedUpgrade);
    EXPECT_EQ(message(), 1.0f);
    // Still pressable, and fully shown for two seconds before it fades.
    EXPECT_TRUE(s.on(names::kX2SpeedUpgrade));
    s.world.frames(118);
    EXPECT_EQ(message(), 1.0f);
    s.world.frames(60);
    EXPECT_EQ(message(), 0.0f);
    // A level bought leaves 5 crystals: the jetpack is out of reach now too.
    s.press(names::kJetpackUpgrade);
    s.world.frames(1);
    EXPECT_EQ(s.money(), 5.0f);
    EXPECT_TRUE(dimmed(names::kJetpackUpgrade));
    EXPECT_EQ(message(), 0.0f);
    // A row at its top level is off, not dimmed.
    write(s.world.store(), kCurrentDoubleJump, 8);
    s.world.frames(1);
    EXPECT_FALSE(dimmed(names::kDoubleJumpUpgrade));
    EXPECT_FALSE(s.on(names::kDoubleJumpUpgrade));
}

TEST(UpgradeShop, EachRowSaysWhatItsNextLevelGivesInARun) {
    const struct {
        const char* note;
        IntKey key;
        int level;
        const char* english;
        const char* turkish;
    } cases[] = {
        {"JetpackUpgradeNote", kCurrentJetpack, 0, "Next: 5 points a tick in flight",
         "Sonraki: uçuşta tık başına 5 puan"},
        {"JetpackUpgradeNote", kCurrentJetpack, 8, "MAX: 12 points a tick in flight",
         "MAX: uçuşta tık başına 12 puan"},
        {"DoubleJumpUpgradeNote", kCurrentDoubleJump, 3, "Next: double jumps for 14 s",
         "Sonraki: 14 sn çift zıplama"},
        {"x2SpeedUpgradeNote", kCurrentX2Speed, 0, "Next: double score for 12 s",
         "Sonraki: 12 sn çift skor"},
        {"x2SpeedUpgradeNote", kCurrentX2Speed, 7, "Next: double score for 26 s",
         "Sonraki: 26 sn çift skor"},
    };
    for (const SystemLanguage language : {SystemLanguage::English, SystemLanguage::Turkish}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.english);
            Shop s(language);
            write(s.world.store(), c.key, c.level);
            s.world.start(kShop);
            s.world.frames(1);
            EXPECT_EQ(s.text(c.note), language == SystemLanguage::Turkish ? c.turkish : c.english);
        }
    }
    // A level bought, the note moves on in the same frame.
    Shop s;
    write(s.world.store(), kCurrentMoney, 10.0f);
    s.world.start(kShop);
    s.world.frames(1);
    s.press(names::kDoubleJumpUpgrade);
    EXPECT_EQ(s.text("DoubleJumpUpgradeNote"), "Next: double jumps for 12 s");
}

}  // namespace
}  // namespace ch
