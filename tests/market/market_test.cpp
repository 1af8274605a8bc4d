/*
 * Drives the market scene the way a player does: it writes the saved state into the store, starts
 * the scene, presses buttons by object name, and reads back texts, positions, active objects and
 * the store. The fixture wraps a game scene and adds a shortcut to the market component, while one
 * table of items supplies the expected texts, prices and buttons. State set before the start tests
 * what the scene shows on entry, and state written afterwards tests what a press or a frame reads
 * anew. Glides, sways and fades need frames to run; most other checks follow the press directly.
 * The last test covers what scenes 2 and 4 share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/SceneNames.h"
#include "game/market/MarketSystem.h"
#include "platform/Button.h"
#include "platform/PanelGroup.h"
#include "support/GameScene.h"

namespace ch {
namespace {

// The scene index handed to world.start; scene 0 is the menu that the back button leads to.
constexpr int kMarket = 2;

// The market as the game builds it.
struct Market : test::GameScene {
    using GameScene::GameScene;
    // Looks the component up afresh on each call and dereferences it unchecked, so call it only
    // once the market scene has been started.
    MarketSystem& system() { return *world.object("MarketSystem").get<MarketSystem>(); }
};

// The catalogue as the player sees it.
struct Item {
    // Both the object to press and the source of the item's kind: preview() searches this name for
    // "Ball" or "Trails".
    const char* button;
    // The store key that holds the equipped slot of this kind. An item counts as owned only while
    // this key equals its slot.
    IntKey key;
    // From 1 to 5 within a kind. It is also the value a purchase writes under the key, so 0 can
    // stand for nothing equipped.
    int slot;
    // Expected for SystemLanguage::Other as well, which takes the English subject and price but
    // leaves the button captions alone.
    const char* english;
    const char* turkish;
    const char* price;
    const char* fiyat;
    // Whether an item not yet owned can be had by watching an ad. It is true for slots 1 to 3 of
    // each kind and false for 4 and 5.
    bool ad;
};
const Item kItems[15] = {
    {"selectBall1", kCurrentBall, 1, "Default Ball", "Standart Top", "PRICE: 20", "ÜCRET: 20",
     true},
    {"selectBall2", kCurrentBall, 2, "Ball With Parallel Lines", "Paralel Çizgiler ile Top",
     "PRICE: 100", "ÜCRET: 100", true},
    {"selectBall3", kCurrentBall, 3, "Special Ball", "Özel Top", "PRICE: 250", "ÜCRET: 250", true},
    {"selectBall4", kCurrentBall, 4, "Special Ball 2", "Özel Top 2", "PRICE: 500", "ÜCRET: 500",
     false},
    {"selectBall5", kCurrentBall, 5, "Varnlock Ball", "Varnlock Topu", "PRICE: 2000", "ÜCRET: 2000",
     false},
    {"selectTrails1", kCurrentTrail, 1, "Default Trail", "Standart Top İzi", "PRICE: 20",
     "ÜCRET: 20", true},
    {"selectTrails2", kCurrentTrail, 2, "Bubble Trail", "Kabarcık Top İzi", "PRICE: 100",
     "ÜCRET: 100", true},
    {"selectTrails3", kCurrentTrail, 3, "Rainbow Trail", "Gökkuşağı Top İzi", "PRICE: 250",
     "ÜCRET: 250", true},
    {"selectTrails4", kCurrentTrail, 4, "Flag Trail", "Bayrak Top İzi", "PRICE: 500", "ÜCRET: 500",
     false},
    {"selectTrails5", kCurrentTrail, 5, "Varnlock Trail", "Varnlock Top İzi", "PRICE: 2000",
     "ÜCRET: 2000", false},
    {"selectPlatforms1", kCurrentPlatform, 1, "Default Platform", "Standart Platform", "PRICE: 20",
     "ÜCRET: 20", true},
    {"selectPlatforms2", kCurrentPlatform, 2, "Platform With Neons", "Neonlu Platform",
     "PRICE: 100", "ÜCRET: 100", true},
    {"selectPlatforms3", kCurrentPlatform, 3, "Half Star Platform", "Yarım Yıldız Platform",
     "PRICE: 250", "ÜCRET: 250", true},
    {"selectPlatforms4", kCurrentPlatform, 4, "Sun Platform", "Güneş Platform", "PRICE: 500",
     "ÜCRET: 500", false},
    {"selectPlatforms5", kCurrentPlatform, 5, "Varnlock Platform", "Varnlock Platform",
     "PRICE: 2000", "ÜCRET: 2000", false},
};

// Builds the name of the item's preview object from its kind and slot: "selectTrails4" with slot 4
// gives "trail4". A button holding neither "Ball" nor "Trails" counts as a platform, so a fourth
// kind would need its own branch here.
std::string preview(const Item& item) {
    const std::string button = item.button;
    const std::string kind = button.find("Ball") != std::string::npos     ? "ball"
                             : button.find("Trails") != std::string::npos ? "trail"
                                                                          : "platform";
    return kind + std::to_string(item.slot);
}

// Presses all 15 items, owned and not owned, in three languages, within one running scene per
// language. Each press must therefore also undo what the previous item left behind.
TEST(MarketSelection, EveryItemShowsItsTextsPreviewAndButtons) {
    for (SystemLanguage language :
         {SystemLanguage::English, SystemLanguage::Turkish, SystemLanguage::Other}) {
        Market m(language);
        m.world.start(kMarket);
        m.world.frames(1);
        // Other falls on the English side here; only its buttons are told apart further down.
        const bool tr = language == SystemLanguage::Turkish;
        for (const Item& item : kItems) {
            for (bool owned : {false, true}) {
                SCOPED_TRACE(std::string(item.button) + (owned ? " owned" : " not owned") +
                             " language " + std::to_string(static_cast<int>(language)));
                // The not-owned case stores the next slot round, which never equals the item's
                // own: slot 2 gives 3, and slot 5 gives 5 % 5 + 1 = 1. The write comes after the
                // scene has started, so the press has to read the store itself.
                write(m.world.store(), item.key, owned ? item.slot : item.slot % 5 + 1);
                // In another language the buttons keep whatever they had.
                m.system().buyButton->setInteractable(false);
                // The two buttons start in opposite states, and the captions hold a marker text,
                // so a press that leaves them untouched can be told from one that sets them.
                m.system().watchButton->setInteractable(true);
                m.system().buyButtonTxt->text = "before";
                m.system().watchButtonTxt->text = "before";
                m.press(item.button);

                // An item press puts the view at 5, except the flag trail, which has a view of its
                // own, 6, because it brings the country panel too.
                EXPECT_EQ(m.system().which,
                          item.slot == 4 && item.key.name == "CurrentTrail" ? 6 : 5);
                EXPECT_EQ(m.text("subject"), tr ? item.turkish : item.english);
                EXPECT_EQ(m.text("price"), tr ? item.fiyat : item.price);
                // Copies the item and changes only its slot, so preview() names the five siblings
                // of the same kind. Exactly one of them may be showing, which proves that the
                // previous item's preview was hidden.
                for (int k = 1; k <= 5; ++k) {
                    Item other = item;
                    other.slot = k;
                    EXPECT_EQ(m.shown(preview(other)), k == item.slot) << preview(other);
                }
                if (language == SystemLanguage::Other) {
                    EXPECT_FALSE(m.on(names::kBuy));
                    EXPECT_TRUE(m.on(names::kWatchAd));
                    EXPECT_EQ(m.text("buyButtonTxt"), "before");
                    EXPECT_EQ(m.text("watchButtonTxt"), "before");
                } else if (owned) {
                    EXPECT_FALSE(m.on(names::kBuy));
                    EXPECT_FALSE(m.on(names::kWatchAd));
                    EXPECT_EQ(m.text("buyButtonTxt"), tr ? "ZATEN SAHİPSİN" : "YOU ALREADY HAVE");
                    EXPECT_EQ(m.text("watchButtonTxt"), tr ? "ZATEN SAHİPSİN" : "YOU ALREADY HAVE");
                } else {
                    EXPECT_TRUE(m.on(names::kBuy));
                    EXPECT_EQ(m.text("buyButtonTxt"), tr ? "SATIN AL" : "BUY");
                    // With no ad on offer, the watch button is off and its caption says so, while
                    // the buy button stays on.
                    EXPECT_EQ(m.on(names::kWatchAd), item.ad);
                    EXPECT_EQ(m.text("watchButtonTxt"),
                              item.ad ? (tr ? "REKLAM İZLE" : "WATCH AD")
                                      : (tr ? "REKLAM İLE ALINAMAZ" : "CAN'T BUY WITH AD"));
                }
            }
        }
    }
}

// Compares whole strings, line breaks included, so any change of wording or punctuation in the
// catalogue must be made here too. Each case builds its own market, since the language is fixed at
// construction.
TEST(MarketSelection, DescriptionsKeepTheirLineBreaks) {
    const struct {
        SystemLanguage language;
        const char* button;
        const char* desc;
    } cases[] = {
        {SystemLanguage::English, "selectPlatforms2", "Platform with neon lines.\nIt looks cool!"},
        {SystemLanguage::Turkish, "selectPlatforms2", "Neon çizgili platform.\nHavalı görünüyor!"},
        {SystemLanguage::English, "selectBall4",
         "Ball with neon lines..\nYou can buy this with crystals or you can watch ad for this "
         "ball."},
        {SystemLanguage::Other, "selectTrails2",
         "You can buy this ball with 100 crystal. It's look like a bubble."},
        {SystemLanguage::Turkish, "selectTrails3",
         "Gökkuşağı top izi..\nRengi gökkuşağı gibi. İsterseniz 250 kristal ile satın "
         "alabilirsiniz."},
        {SystemLanguage::English, "selectPlatforms1",
         "You will buy this trail with 20 crystal at the beginning of the game."},
    };
    for (const auto& c : cases) {
        Market m(c.language);
        m.world.start(kMarket);
        m.press(c.button);
        EXPECT_EQ(m.text("desc"), c.desc) << c.button;
    }
}

TEST(MarketBrowsing, EnteringShowsTheEquippedBallAndEverythingGlidesToRest) {
    Market m;
    write(m.world.store(), kCurrentBall, 3);
    m.world.start(kMarket);
    // View 0 is the state on entry, before any tab or item has been pressed.
    EXPECT_EQ(m.system().which, 0);
    for (int k = 1; k <= 5; ++k) {
        // The stored slot 3 was written before the start, so the preview has to come from the
        // entry itself and not from a press.
        EXPECT_EQ(m.shown("ball" + std::to_string(k)), k == 3);
        EXPECT_FALSE(m.shown("trail" + std::to_string(k)));  // as the scene left them
    }
    // Knock everything off its place: an ordinary frame closes a tenth of each distance...
    for (const char* name : {"CamRotator", "ballMenu", "buyMenu", "colorMenu"}) {
        // The shift is relative to where each object stands, so the 90 expected below also
        // requires that it was resting on its target: 100 minus a tenth leaves 90.
        m.world.object(name).setPosition(m.at(name) + Vec3(100.0f, 0.0f, 0.0f));
    }
    m.world.frames(1);
    EXPECT_NEAR(m.at(names::kCamRotor).x - m.at("defaultPos").x, 90.0f, 1e-3f);
    EXPECT_NEAR(m.at("ballMenu").x - m.at("upPos").x, 90.0f, 1e-3f);
    // ...and a frame of a sixth of a second or more puts each exactly on its target.
    m.world.engine().frame(0.2f);
    // Exact equality, not nearness: a glide that only ever closed a fraction of the distance would
    // never pass. The figures fit a step of six times the frame's seconds, capped at 1, where 0.2
    // s would give 1.2.
    EXPECT_EQ(m.at(names::kCamRotor), m.at("defaultPos"));
    EXPECT_EQ(m.at("ballMenu"), m.at("upPos"));
    EXPECT_EQ(m.at("particleMenu"), m.at("upPos"));
    EXPECT_EQ(m.at("platformMenu"), m.at("upPos"));
    EXPECT_EQ(m.at("buyMenu"), m.at("buyMenuHide"));
    EXPECT_EQ(m.at("colorMenu"), m.at("colorMenuHide"));
}

TEST(MarketBrowsing, TabsShowTheirGroupAndEquippedItem) {
    const struct {
        const char* tab;
        IntKey key;
        const char* group;
        const char* prefix;
        const char* list;
        // The value of which after the tab is pressed: 1, 2 and 3 for the lists, apart from 5 and
        // 6 for a shown item.
        int view;
    } tabs[] = {{"ballClick", kCurrentBall, "balls", "ball", "ballMenu", 1},
                {"trailClick", kCurrentTrail, "trails", "trail", "particleMenu", 2},
                {"platformsClick", kCurrentPlatform, "platforms", "platform", "platformMenu", 3}};
    for (const auto& tab : tabs) {
        Market m;
        // Slot 2 is stored for this tab's kind alone; the other two keys stay missing. The tab
        // must therefore read its own key to show the right preview.
        write(m.world.store(), tab.key, 2);
        m.world.start(kMarket);
        m.press(tab.tab);
        EXPECT_EQ(m.system().which, tab.view);
        for (const char* group : {"balls", "trails", "platforms"}) {
            EXPECT_EQ(m.shown(group), std::string(group) == tab.group) << tab.tab << group;
        }
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(m.shown(tab.prefix + std::to_string(k)), k == 2) << tab.tab << k;
        }
        m.world.engine().frame(0.2f);
        // The long frame lands every glide at once, so the open list is checked at its lowered
        // place and the other two at their raised one.
        EXPECT_EQ(m.at(tab.list), m.at("downPos"));
        EXPECT_EQ(m.at(names::kCamRotor), m.at("marketPos"));
        for (const char* list : {"ballMenu", "particleMenu", "platformMenu"}) {
            if (std::string(list) != tab.list) {
                EXPECT_EQ(m.at(list), m.at("upPos"));
            }
        }
    }
}

TEST(MarketBrowsing, ASlotOutsideTheCatalogueShowsNoPreviewAndOwnsNothing) {
    Market m;
    m.world.start(kMarket);  // every key missing: 0
    // A missing key reads as 0, which matches none of the slots 1 to 5, so no preview may come on.
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FALSE(m.shown("ball" + std::to_string(k)));
    }
    m.press(names::kPlatformTab);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FALSE(m.shown("platform" + std::to_string(k)));
    }
    m.press("selectPlatforms1");
    // Even the default item is not owned while the key is 0; it has to be bought like any other.
    EXPECT_EQ(m.text("buyButtonTxt"), "BUY");
    EXPECT_TRUE(m.on(names::kBuy));
}

TEST(MarketBrowsing, TheFlagTrailBringsTheCountryPanelAndTheStoredFlag) {
    Market m;
    write(m.world.store(), kTrailCountry, 5);
    m.world.start(kMarket);
    m.press(names::kTrailTab);
    m.press("selectTrails4");
    EXPECT_EQ(m.system().which, 6);
    EXPECT_TRUE(m.shown("trail4"));
    for (const char* country :
         {"trailTr", "trailUS", "trailRussia", "trailChina", "trailIndia", "trailItaly"}) {
        // The stored number is the country's place in this list counted from 1, so 5 shows
        // trailIndia; elsewhere 2 shows trailUS and 6 trailItaly.
        EXPECT_EQ(m.shown(country), std::string(country) == "trailIndia") << country;
    }
    m.world.engine().frame(0.2f);
    EXPECT_EQ(m.at("colorMenu"), m.at("colorMenuDef"));
    EXPECT_EQ(m.at("buyMenu"), m.at("buyMenuDef"));
    EXPECT_EQ(m.at(names::kCamRotor), m.at("defaultPos"));

    // A tab sends both panels back; the panel's texts stay.
    m.press(names::kBallTab);
    m.world.engine().frame(0.2f);
    EXPECT_EQ(m.at("buyMenu"), m.at("buyMenuHide"));
    EXPECT_EQ(m.at("colorMenu"), m.at("colorMenuHide"));
    EXPECT_EQ(m.text("subject"), "Flag Trail");

    // With no country stored, no variant changes.
    write(m.world.store(), kTrailCountry, 0);
    // Switched on by hand beside trailIndia, which is still showing from the earlier press. With 0
    // stored, both must survive the next press, so 0 means leave the variants as they are, not
    // hide them all.
    m.world.object("trailUS").setActive(true);
    m.press("selectTrails4");
    EXPECT_TRUE(m.shown("trailUS"));
    EXPECT_TRUE(m.shown("trailIndia"));
}

TEST(MarketPurchase, TheShownItemIsBoughtWhenTheBalanceCoversIt) {
    const struct {
        SystemLanguage language;
        float money;
        const char* button;
        IntKey key;
        float moneyAfter;
        // Since 1 doubles as the mark for no purchase, a case that buys a slot 1 item cannot be
        // written in this table.
        int slotAfter;  // 1: nothing bought (the store starts with every slot 1)
    } cases[] = {
        {SystemLanguage::English, 250.0f, "selectTrails3", kCurrentTrail, 0.0f, 3},
        {SystemLanguage::English, 99.0f, "selectTrails2", kCurrentTrail, 99.0f, 1},
        {SystemLanguage::English, 2000.0f, "selectPlatforms5", kCurrentPlatform, 0.0f, 5},
        {SystemLanguage::Turkish, 2000.0f, "selectPlatforms5", kCurrentPlatform, 0.0f, 5},
        {SystemLanguage::Turkish, 150.0f, "selectBall2", kCurrentBall, 50.0f, 2},
        {SystemLanguage::English, 150.0f, "selectBall2", kCurrentBall, 50.0f, 2},
        {SystemLanguage::English, 1999.0f, "selectBall5", kCurrentBall, 1999.0f, 1},
        {SystemLanguage::Other, 500.0f, "selectTrails4", kCurrentTrail, 0.0f, 4},
    };
    // The cases sit on the edges of the price: 250 for a 250 item buys and leaves 0, while 99 for
    // 100 and 1999 for 2000 leave both balance and slot alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Market m(c.language);
        for (IntKey key : {kCurrentBall, kCurrentTrail, kCurrentPlatform}) {
            write(m.world.store(), key, 1);
        }
        write(m.world.store(), kCurrentMoney, c.money);
        m.world.start(kMarket);
        m.press(c.button);
        // Taken after the item is shown and before the buy, because showing the item may itself
        // set the caption.
        const std::string buyBefore = m.text("buyButtonTxt");
        m.press(names::kBuy);
        EXPECT_EQ(m.money(), c.moneyAfter);
        EXPECT_EQ(read(m.world.store(), c.key), c.slotAfter);
        const bool bought = c.slotAfter != 1;
        // In another language the purchase still goes through, 500 down to 0 and slot 4 stored,
        // but the buy button and its caption stay as they were.
        if (!bought || c.language == SystemLanguage::Other) {
            EXPECT_TRUE(m.on(names::kBuy));
            EXPECT_EQ(m.text("buyButtonTxt"), buyBefore);
        } else {
            const char* have =
                c.language == SystemLanguage::Turkish ? "ZATEN SAHİPSİN" : "YOU ALREADY HAVE";
            EXPECT_FALSE(m.on(names::kBuy));
            EXPECT_FALSE(m.on(names::kWatchAd));
            EXPECT_EQ(m.text("buyButtonTxt"), have);
            EXPECT_EQ(m.text("watchButtonTxt"), have);
        }
    }
}

TEST(MarketPurchase, TooFewCrystalsShakeThePriceAndAPurchaseChimes) {
    Market m;
    for (IntKey key : {kCurrentBall, kCurrentTrail, kCurrentPlatform}) {
        write(m.world.store(), key, 1);
    }
    write(m.world.store(), kCurrentMoney, 99.0f);
    m.world.start(kMarket);
    m.press("selectTrails2");
    m.world.frames(60);  // the item panel has glided into place
    // Taken only after the glide, so the sway below is measured from a settled place.
    const Vec3 rest = m.world.object("price").localPosition();
    m.press(names::kBuy);
    auto& audio = m.world.audio();
    EXPECT_EQ(audio.count("refusal"), 1);
    EXPECT_EQ(audio.count("purchase"), 0);
    // The price sways about its place, then stands exactly where it stood; nothing is bought.
    float farthest = 0.0f;
    // The 40 frames must cover the whole sway, since the price is compared with its resting place
    // right afterwards. Only x may move; y is checked in each frame.
    for (int i = 0; i < 40; ++i) {
        m.world.frames(1);
        const Vec3 now = m.world.object("price").localPosition();
        EXPECT_EQ(now.y, rest.y);
        farthest = std::max(farthest, std::abs(now.x - rest.x));
    }
    EXPECT_GT(farthest, 5.0f);
    EXPECT_EQ(m.world.object("price").localPosition(), rest);
    EXPECT_EQ(m.money(), 99.0f);
    EXPECT_TRUE(m.on(names::kBuy));

    write(m.world.store(), kCurrentMoney, 100.0f);
    // 100 now meets the price of 100 exactly. The counts run on from the first press, so the
    // refusal still stands at 1, and the price has not left its place.
    m.press(names::kBuy);
    EXPECT_EQ(audio.count("purchase"), 1);
    EXPECT_EQ(audio.count("refusal"), 1);
    EXPECT_EQ(m.world.object("price").localPosition(), rest);
}

TEST(MarketPurchase, TooFewCrystalsSayItForTwoSecondsAndDimTheBuyButton) {
    Market m;
    for (IntKey key : {kCurrentBall, kCurrentTrail, kCurrentPlatform}) {
        write(m.world.store(), key, 1);
    }
    write(m.world.store(), kCurrentMoney, 99.0f);
    m.world.start(kMarket);
    m.press("selectTrails2");  // 100 crystals
    // Both helpers look the object up on every call, so they report the state at that moment.
    auto dimmed = [&] { return m.world.object(names::kBuy).get<Button>()->dimmed; };
    auto message = [&] { return m.world.object("notEnough").get<PanelGroup>()->opacity(); };
    EXPECT_TRUE(dimmed());
    EXPECT_EQ(message(), 0.0f);
    EXPECT_EQ(m.text("notEnoughTxt"), "Not enough crystals");
    m.press(names::kBuy);
    EXPECT_EQ(message(), 1.0f);
    // At sixty frames a second, 118 frames end just short of two seconds, with the message still
    // fully opaque. The 60 after that leave it time to fade out completely.
    m.world.frames(118);
    EXPECT_EQ(message(), 1.0f);
    m.world.frames(60);
    EXPECT_EQ(message(), 0.0f);
    // A cheaper item is in reach; so is this one once the balance covers it.
    m.press("selectTrails1");
    // The same 99 crystals cover this item's price of 20, so the dimming follows the item shown
    // and not the balance alone.
    EXPECT_FALSE(dimmed());
    m.press("selectTrails2");
    write(m.world.store(), kCurrentMoney, 100.0f);
    // No button is pressed between the new balance and the check: a single frame must be enough to
    // bring the dimming up to date.
    m.world.frames(1);
    EXPECT_FALSE(dimmed());
    // Bought, it is off: owned, not out of reach.
    m.press(names::kBuy);
    EXPECT_FALSE(m.on(names::kBuy));
    // The balance is 0 by now, below the price of 100, so dimming must look at ownership before it
    // compares money.
    EXPECT_FALSE(dimmed());
    EXPECT_EQ(message(), 0.0f);
}

TEST(MarketPurchase, TheEquippedItemAndTheChosenFlagWearTheirMarks) {
    Market m;
    for (IntKey key : {kCurrentBall, kCurrentTrail, kCurrentPlatform}) {
        write(m.world.store(), key, 1);
    }
    write(m.world.store(), kCurrentMoney, 250.0f);
    m.world.start(kMarket);
    m.world.frames(1);
    // Each mark is an object named after its tile with "Mark" added, so "selectBall1" has
    // "selectBall1Mark".
    auto marked = [&](const std::string& tile) { return m.shown(tile + "Mark"); };
    EXPECT_TRUE(marked("selectBall1"));
    EXPECT_TRUE(marked("selectTrails1"));
    EXPECT_FALSE(marked("selectBall3"));
    for (const char* flag : {"TrailTurkey", "TrailUSA", "TrailItaly"}) {
        EXPECT_FALSE(marked(flag)) << flag;  // no flag chosen yet
    }
    // The mark moves with the purchase, in the frame of the press.
    m.press("selectBall3");
    // This spends the whole 250, so the flags chosen below are picked with an empty balance. No
    // frame is run in between, so the press itself must move the marks.
    m.press(names::kBuy);
    EXPECT_TRUE(marked("selectBall3"));
    EXPECT_FALSE(marked("selectBall1"));
    m.press("TrailUSA");
    EXPECT_TRUE(marked("TrailUSA"));
    m.press("TrailItaly");
    EXPECT_TRUE(marked("TrailItaly"));
    EXPECT_FALSE(marked("TrailUSA"));
}

// The store keeps one slot per kind and no list of past purchases, so buying ball 2 overwrites
// ball 3 and ball 3 costs its full price again: 1000 - 250 - 100 = 650, then 650 - 250 = 400.
TEST(MarketPurchase, AReplacedItemIsNoLongerOwned) {
    Market m;
    write(m.world.store(), kCurrentMoney, 1000.0f);
    m.world.start(kMarket);
    m.press("selectBall3");
    m.press(names::kBuy);
    m.press("selectBall2");
    m.press(names::kBuy);
    EXPECT_EQ(m.money(), 650.0f);
    EXPECT_EQ(read(m.world.store(), kCurrentBall), 2);
    m.press("selectBall3");
    EXPECT_EQ(m.text("buyButtonTxt"), "BUY");
    m.press(names::kBuy);
    EXPECT_EQ(m.money(), 400.0f);
    EXPECT_EQ(read(m.world.store(), kCurrentBall), 3);
}

TEST(MarketPurchase, NothingIsBoughtBeforeAnItemWasShown) {
    Market m;
    write(m.world.store(), kCurrentMoney, 5000.0f);
    m.world.start(kMarket);
    // Switched on by hand, with a balance above every price, so that neither a disabled button nor
    // a lack of money can explain why nothing is bought.
    m.system().buyButton->setInteractable(true);
    m.press(names::kBuy);
    // The catalogue has "Default Ball" with a capital B. The purchase must match the subject text
    // exactly, case included.
    m.system().subject->text = "Default ball";  // not exactly a catalogue name
    m.press(names::kBuy);
    EXPECT_EQ(m.money(), 5000.0f);
    EXPECT_EQ(read(m.world.store(), kCurrentBall), 0);
}

TEST(MarketPurchase, ACountryIsChosenFreely) {
    Market m;
    write(m.world.store(), kCurrentTrail, 1);
    write(m.world.store(), kTrailCountry, 2);
    m.world.start(kMarket);
    EXPECT_TRUE(m.shown("trailUS"));
    // Calls the handler directly instead of pressing a tile. It stores 6 and swaps the variant at
    // once, but the equipped trail stays 1: choosing a flag does not equip the flag trail.
    m.system().TrailItaly();
    EXPECT_EQ(read(m.world.store(), kTrailCountry), 6);
    EXPECT_EQ(read(m.world.store(), kCurrentTrail), 1);
    for (const char* country :
         {"trailTr", "trailUS", "trailRussia", "trailChina", "trailIndia", "trailItaly"}) {
        EXPECT_EQ(m.shown(country), std::string(country) == "trailItaly") << country;
    }
}

}  // namespace
}  // namespace ch

namespace ch {
namespace {

TEST(ShopScreens, BalanceTutorialAndTheWayBack) {
    const struct {
        int scene;
        IntKey dismissed;
    } screens[] = {{2, kMarketInfo}, {4, kTokenInfo}};
    // Runs the same steps in scenes 2 and 4; only the key that remembers the dismissed tutorial
    // differs. The fixture's system() is left alone, as scene 4 need not hold the market
    // component.
    for (const auto& s : screens) {
        SCOPED_TRACE(s.scene);
        Market m;
        write(m.world.store(), kCurrentMoney, 1234.0f);
        m.world.start(s.scene);
        m.world.frames(1);
        EXPECT_EQ(m.text("GetMoneyTxt"), "1234");
        EXPECT_TRUE(m.shown(names::kTutorialCard));
        m.world.press(names::kTutorialButton);
        // The card gets 11 frames to go away, and the dismissal must be in the store as 1 by then.
        m.world.frames(11);
        EXPECT_FALSE(m.shown(names::kTutorialCard));
        EXPECT_EQ(read(m.world.store(), s.dismissed), 1);

        m.world.press(names::kBackToMenu);
        m.world.frames(30);
        // Thirty frames after the press the old scene must still be loaded, with the cover already
        // opaque. A change any earlier would show the switch to the player.
        EXPECT_EQ(m.world.game().sceneIndex(), s.scene);
        // The screen is covered before the menu comes.
        SceneObject& cover = m.world.object("FadePanel");
        EXPECT_TRUE(cover.activeInHierarchy());
        EXPECT_NEAR(cover.get<PanelGroup>()->opacity(), 1.0f, 1e-4f);
        m.world.frames(32);  // one game second after the press
        EXPECT_EQ(m.world.game().sceneIndex(), 0);
    }
}

}  // namespace
}  // namespace ch
