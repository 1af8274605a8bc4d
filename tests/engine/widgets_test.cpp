#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/PauseScreen.h"
#include "platform/BackKey.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/PanelGroup.h"
#include "platform/Slider.h"
#include "platform/TextEntry.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

TEST(Widgets, FadesLandExactlyOnTheirBounds) {
    PanelGroup group(1.0f);
    int frames = 0;
    while (group.opacity() != 0.0f) {
        group.setOpacity(group.opacity() - 0.05f);
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    frames = 0;
    while (group.opacity() != 1.0f) {
        group.setOpacity(group.opacity() + 0.01f);
        ++frames;
    }
    EXPECT_EQ(frames, 101);
    Image ring;
    frames = 0;
    while (ring.fillAmount() != 0.0f) {
        ring.setFillAmount(ring.fillAmount() - 0.005f);
        ++frames;
    }
    EXPECT_EQ(frames, 201);
}

TEST(Widgets, SliderAndDropdownKeepTheirValuesInRange) {
    Slider bar;
    bar.setMaxValue(10);
    bar.setValue(10);
    int changes = 0;
    bar.onValueChanged([&](float) { ++changes; });
    for (int i = 0; i < 101; ++i) {
        bar.setValue(bar.value() - 0.1f);
    }
    EXPECT_EQ(bar.value(), 0.0f);
    EXPECT_EQ(changes, 100);  // the last step is already at 0
    bar.setValue(50);
    bar.setMaxValue(5);
    EXPECT_EQ(bar.value(), 5.0f);

    Dropdown list;
    list.setOptions({"Low", "Medium", "High", "Ultra"});
    list.setValue(9);
    EXPECT_EQ(list.captionText(), "Ultra");
    list.setValue(-1);
    EXPECT_EQ(list.captionText(), "Low");
}

// Only controls take presses, each by its own interactable flag; what only shows takes none.
TEST(Widgets, OnlyControlsTakeInputAndEachByItsOwnFlag) {
    Label label;
    Image image;
    EXPECT_FALSE(label.takesInput());
    EXPECT_FALSE(image.takesInput());
    Button button;
    Slider slider;
    Dropdown dropdown;
    TextEntry entry;
    for (Control* c : std::initializer_list<Control*>{&button, &slider, &dropdown, &entry}) {
        EXPECT_TRUE(c->takesInput());
        c->setInteractable(false);
        EXPECT_FALSE(c->takesInput());
        EXPECT_FALSE(c->interactable());
    }
}

// The painter draws a widget by the kind it reports: one that reported another kind, or none,
// would be drawn in the wrong look or not at all. A widget of the game's own keeps its base's.
TEST(Widgets, EachReportsTheKindItIsDrawnAs) {
    struct GameButton : Button {};
    Label label;
    Image image;
    Button button;
    Slider slider;
    Dropdown dropdown;
    TextEntry entry;
    GameButton own;
    Widget plain;
    const std::vector<std::pair<const Widget*, WidgetKind>> cases{
        {&label, WidgetKind::Label},       {&image, WidgetKind::Image},
        {&button, WidgetKind::Button},     {&slider, WidgetKind::Slider},
        {&dropdown, WidgetKind::Dropdown}, {&entry, WidgetKind::TextEntry},
        {&own, WidgetKind::Button},        {&plain, WidgetKind::Other}};
    for (const auto& [widget, kind] : cases) {
        EXPECT_EQ(widget->kind(), kind) << static_cast<int>(kind);
    }
}

TEST(Widgets, TypingAppliesTheEntryLimits) {
    TextEntry name;
    name.characterLimit = 16;
    name.forbiddenCharacters = ",";
    name.typeText("Çağ,rı\n İş");
    EXPECT_EQ(name.text(), "Çağrı İş");
    name.typeText("0123456789abcdefgh");
    EXPECT_EQ(name.text(), "Çağrı İş01234567");
    name.backspace();
    name.backspace();
    EXPECT_EQ(name.text(), "Çağrı İş012345");
    name.setText("");
    name.typeText(
        "a\xff"
        "b");
    EXPECT_EQ(name.text(), "ab");

    // A byte limit keeps whole characters only: the second three-byte letter would pass 8 bytes,
    // so it is not typed, nor anything after it; a later one-byte letter still fits.
    TextEntry narrow;
    narrow.characterLimit = 16;
    narrow.byteLimit = 8;
    narrow.typeText("abc\xe4\xb8\xad\xe4\xb8\xadz");
    EXPECT_EQ(narrow.text(), "abc\xe4\xb8\xad");
    narrow.typeText("q\xc3\xa7");
    EXPECT_EQ(narrow.text(), "abc\xe4\xb8\xadq");
}

TEST(Widgets, APressReachesOnlyInteractableButtonsThroughTheirGroups) {
    int presses = 0;
    test::TestWorld world([&](int, Scene& scene) {
        auto& canvas = scene.create("Canvas");
        canvas.add<Canvas>();
        auto& panel = scene.create("panel", &canvas);
        panel.add<PanelGroup>(1.0f, false);
        auto& inside = scene.create("inside", &panel);
        inside.add<Button>().onClick([&] { ++presses; });
        auto& outside = scene.create("outside", &canvas);
        outside.setPosition({0, 600, 0});
        outside.add<Button>().onClick([&] { ++presses; });
    });
    world.start();
    world.press("inside");
    world.frames(1);
    EXPECT_EQ(presses, 0);
    world.object("panel").get<PanelGroup>()->setInteractable(true);
    world.press("inside");
    world.frames(1);
    EXPECT_EQ(presses, 1);
    world.object("outside").get<Button>()->setInteractable(false);
    world.press("outside");
    world.frames(1);
    EXPECT_EQ(presses, 1);

    // A finger released over the button presses it, in the frame of the release.
    world.object("outside").get<Button>()->setInteractable(true);
    world.engine().pushPointer({PointerEvent::Kind::Down, 0, {10, 600}});
    world.frames(1);
    EXPECT_EQ(presses, 1);
    world.engine().pushPointer({PointerEvent::Kind::Up, 0, {10, 600}});
    world.frames(1);
    EXPECT_EQ(presses, 2);

    // The mouse that is no finger presses buttons all the same.
    world.engine().pushPointer({PointerEvent::Kind::Down, PointerEvent::kPlainMouse, {10, 600}});
    world.engine().pushPointer({PointerEvent::Kind::Up, PointerEvent::kPlainMouse, {10, 600}});
    world.frames(1);
    EXPECT_EQ(presses, 3);
}

TEST(Widgets, AnEntrySwitchedOffGivesTheKeyboardUp) {
    test::TestWorld world([](int, Scene& scene) {
        auto& canvas = scene.create("Canvas");
        canvas.add<Canvas>();
        auto& field = scene.create("field", &canvas);
        field.add<TextEntry>().size = {600, 100};
    });
    world.start();
    world.engine().pushPointer({PointerEvent::Kind::Down, 0, {0, 0}});
    world.frames(1);
    auto& entry = *world.object("field").get<TextEntry>();
    ASSERT_EQ(world.engine().ui().focused(), &entry);
    world.object("field").setActive(false);
    world.frames(1);
    EXPECT_EQ(world.engine().ui().focused(), nullptr);
    EXPECT_FALSE(entry.focused);
}

TEST(Widgets, EnterSubmitsTheEntryAndGivesTheKeyboardUp) {
    std::vector<std::string> submitted;
    test::TestWorld world([&submitted](int, Scene& scene) {
        auto& canvas = scene.create("Canvas");
        canvas.add<Canvas>();
        auto& field = scene.create("field", &canvas);
        auto& entry = field.add<TextEntry>();
        entry.size = {600, 100};
        entry.onSubmit([&submitted](const std::string& text) { submitted.push_back(text); });
    });
    world.start();
    world.engine().pushPointer({PointerEvent::Kind::Down, 0, {0, 0}});
    world.frames(1);
    auto& entry = *world.object("field").get<TextEntry>();
    ASSERT_EQ(world.engine().ui().focused(), &entry);
    world.engine().ui().textInput("ada");
    world.engine().ui().key(UiSystem::Key::Enter);
    world.frames(1);
    EXPECT_EQ(submitted, std::vector<std::string>{"ada"});
    EXPECT_EQ(world.engine().ui().focused(), nullptr);
    EXPECT_FALSE(entry.focused);
    // With the keyboard gone, another Enter submits nothing.
    world.engine().ui().key(UiSystem::Key::Enter);
    world.frames(1);
    EXPECT_EQ(submitted.size(), 1u);
}

TEST(Widgets, TheBackKeyClosesWhatIsOpenThenGoesBackFromTheTopmostScreen) {
    std::vector<std::string> backs;
    test::TestWorld world([&](int, Scene& scene) {
        auto& canvas = scene.create("Canvas");
        canvas.add<Canvas>();
        auto& list = scene.create("list", &canvas);
        list.setPosition({0, 400, 0});
        list.add<Dropdown>().setOptions({"a", "b"});
        auto& field = scene.create("field", &canvas);
        field.setPosition({0, -400, 0});
        field.add<TextEntry>().size = {600, 100};
        auto& screen = scene.create("screen", &canvas);
        screen.add<BackKey>().onBack([&] { backs.push_back("screen"); });
        // Drawn later, so on top: a dialog whose button the key presses.
        auto& dialog = scene.create("dialog", &canvas);
        dialog.add<PanelGroup>(1.0f, true);
        auto& cancel = scene.create("cancel", &dialog);
        Button& button = cancel.add<Button>();
        button.onClick([&] { backs.push_back("cancel"); });
        cancel.add<BackKey>().presses = &button;
        // Gone from the screen, so never what the key goes back from.
        auto& hidden = scene.create("hidden", &canvas);
        hidden.add<BackKey>().onBack([&] { backs.push_back("hidden"); });
        hidden.setActive(false);
        auto& faded = scene.create("faded", &canvas);
        faded.add<PanelGroup>(0.0f, true);
        faded.add<BackKey>().onBack([&] { backs.push_back("faded"); });
    });
    world.start();
    UiSystem& ui = world.engine().ui();
    auto back = [&] {
        world.engine().back();
        world.frames(1);
    };
    // An open list goes first, then the field with the keyboard.
    auto& list = *world.object("list").get<Dropdown>();
    world.engine().pushPointer({PointerEvent::Kind::Down, 0, {0, 400}});
    world.engine().pushPointer({PointerEvent::Kind::Up, 0, {0, 400}});
    world.frames(1);
    world.engine().pushPointer({PointerEvent::Kind::Down, 1, {0, -400}});
    world.frames(1);
    ASSERT_NE(ui.focused(), nullptr);
    world.engine().pushPointer({PointerEvent::Kind::Up, 1, {0, -400}});
    world.engine().pushPointer({PointerEvent::Kind::Down, 2, {0, 400}});
    world.engine().pushPointer({PointerEvent::Kind::Up, 2, {0, 400}});
    world.frames(1);
    ASSERT_TRUE(list.open);
    back();
    EXPECT_FALSE(list.open);
    EXPECT_TRUE(backs.empty());
    world.engine().pushPointer({PointerEvent::Kind::Down, 3, {0, -400}});
    world.engine().pushPointer({PointerEvent::Kind::Up, 3, {0, -400}});
    world.frames(1);
    ASSERT_NE(ui.focused(), nullptr);
    back();
    EXPECT_EQ(ui.focused(), nullptr);
    EXPECT_TRUE(backs.empty());
    // Then the topmost screen on show: the dialog's button, until the dialog cannot be used.
    back();
    EXPECT_EQ(backs, (std::vector<std::string>{"cancel"}));
    world.object("dialog").get<PanelGroup>()->setInteractable(false);
    back();
    world.object("screen").setActive(false);
    back();
    EXPECT_EQ(backs, (std::vector<std::string>{"cancel", "screen"}));
}

TEST(PauseScreen, HoldsTheGameUntilResumedThenCountsThreeTwoOne) {
    test::TestWorld world([](int, Scene& scene) { scene.create("thing"); });
    world.start();
    Engine& engine = world.engine();
    world.frames(1);
    engine.setRunLive(true);
    const std::int64_t before = engine.gameFrames();
    engine.pause();
    world.frames(120);
    EXPECT_EQ(engine.gameFrames(), before);  // nothing of the game ran
    EXPECT_EQ(engine.pauseScreen().state(), PauseScreen::State::Paused);
    // RESUME: a finger down and up on it clicks as a button does; then the count, in real time.
    EXPECT_EQ(world.audio().count("button"), 0);
    engine.pushPointer({PointerEvent::Kind::Down, 0, PauseScreen::kResumeCenter});
    engine.pushPointer({PointerEvent::Kind::Up, 0, PauseScreen::kResumeCenter});
    world.frames(1);
    EXPECT_EQ(engine.pauseScreen().countShown(), 3);
    EXPECT_EQ(world.audio().count("button"), 1);
    world.frames(40);  // 0.67 s
    EXPECT_EQ(engine.pauseScreen().countShown(), 2);
    world.frames(36);
    EXPECT_EQ(engine.pauseScreen().countShown(), 1);
    EXPECT_EQ(engine.gameFrames(), before);
    int more = 0;
    while (engine.covered() && more < 100) {
        world.frames(1);
        ++more;
    }
    EXPECT_EQ(engine.gameFrames(), before);
    // Three numbers of 0.6 s each, frame by frame.
    EXPECT_NEAR(1 + 40 + 36 + more, 3 * PauseScreen::kCountStep * 60.0f, 2.0f);
    world.frames(1);
    EXPECT_EQ(engine.gameFrames(), before + 1);

    // The back key resumes from the pause screen as RESUME does.
    engine.pause();
    engine.back();
    world.frames(1);
    EXPECT_EQ(engine.pauseScreen().state(), PauseScreen::State::Counting);

    // Play that is not live (a start panel waiting for its tap) goes on at once: nothing moves
    // that a count would give the player time for, and a hold does not pause it.
    world.frames(200);
    ASSERT_FALSE(engine.covered());
    engine.setRunLive(false);
    engine.pause();
    engine.pushPointer({PointerEvent::Kind::Down, 0, PauseScreen::kResumeCenter});
    engine.pushPointer({PointerEvent::Kind::Up, 0, PauseScreen::kResumeCenter});
    const std::int64_t resumed = engine.gameFrames();
    world.frames(1);
    EXPECT_FALSE(engine.covered());
    EXPECT_EQ(engine.pauseScreen().countShown(), 0);
    world.frames(1);
    EXPECT_EQ(engine.gameFrames(), resumed + 1);
    engine.holdBegan();
    EXPECT_FALSE(engine.covered());

    // Live play pauses with the window and counts once the window is back, from the start.
    engine.setRunLive(true);
    engine.holdBegan();
    EXPECT_EQ(engine.pauseScreen().countShown(), 3);
    world.frames(50);
    engine.holdEnded();
    EXPECT_EQ(engine.pauseScreen().countShown(), 3);
    // A pause the player chose stays until the player resumes.
    engine.pause();
    engine.holdBegan();
    engine.holdEnded();
    world.frames(200);
    EXPECT_EQ(engine.pauseScreen().state(), PauseScreen::State::Paused);
    // A new scene starts unpaused, and no longer pauses with the window.
    world.start(0);
    EXPECT_FALSE(engine.covered());
    engine.holdBegan();
    EXPECT_FALSE(engine.covered());
}

TEST(PauseScreen, SettingsOpensThePagesRowsAndComesBackToThePanel) {
    test::TestWorld world([](int, Scene& scene) { scene.create("thing"); });
    world.start();
    Engine& engine = world.engine();
    world.frames(1);
    engine.setRunLive(true);
    const PauseScreen& screen = engine.pauseScreen();
    auto tap = [&](Vec2 at) {
        engine.pushPointer({PointerEvent::Kind::Down, 0, at});
        engine.pushPointer({PointerEvent::Kind::Up, 0, at});
        world.frames(1);
    };
    // Without rows there is no SETTINGS, and MENU takes the whole row.
    bool left = false;
    engine.setPauseMenu([&left] { left = true; });
    EXPECT_FALSE(screen.offersSettings());
    EXPECT_EQ(screen.menuCenter(), Vec2(0.0f, PauseScreen::kChoicesY));

    std::vector<int> presses(2, 0);
    std::vector<PauseSetting> rows;
    for (int i = 0; i < 2; ++i) {
        rows.push_back({[&presses, i](SystemLanguage language) {
                            return std::string(language == SystemLanguage::Turkish ? "SATIR "
                                                                                   : "ROW ") +
                                   std::to_string(i) + ": " + std::to_string(presses[i]);
                        },
                        [&presses, i] { ++presses[i]; }});
    }
    engine.setPauseSettings(std::move(rows));
    // Side by side under RESUME, apart.
    ASSERT_TRUE(screen.offersSettings());
    EXPECT_LT(screen.menuCenter().x + screen.menuSize().x * 0.5f,
              screen.settingsCenter().x - screen.settingsSize().x * 0.5f);

    const std::int64_t before = engine.gameFrames();
    engine.pause();
    world.frames(1);
    tap(screen.settingsCenter());
    ASSERT_TRUE(screen.settingsShown());
    EXPECT_EQ(world.audio().count("button"), 1);
    // RESUME's place does nothing on the page; a row changes at each press and shows it.
    tap(PauseScreen::kResumeCenter);
    tap(PauseScreen::settingRowCenter(1));
    tap(PauseScreen::settingRowCenter(1));
    tap(PauseScreen::settingRowCenter(0));
    EXPECT_EQ(presses, (std::vector<int>{1, 2}));
    OverlayDraw draw;
    screen.draw(draw);
    std::vector<std::string> texts;
    for (const auto& t : draw.texts) {
        texts.push_back(t.text);
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "ROW 1: 2"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "BACK"), texts.end());
    // The back key goes back to the panel, as BACK does; still paused, nothing ran.
    engine.back();
    world.frames(1);
    EXPECT_FALSE(screen.settingsShown());
    EXPECT_EQ(screen.state(), PauseScreen::State::Paused);
    tap(screen.settingsCenter());
    tap(PauseScreen::kSettingsBackCenter);
    EXPECT_FALSE(screen.settingsShown());
    EXPECT_EQ(screen.state(), PauseScreen::State::Paused);
    EXPECT_FALSE(left);
    EXPECT_EQ(engine.gameFrames(), before);
    tap(PauseScreen::kResumeCenter);
    EXPECT_EQ(screen.state(), PauseScreen::State::Counting);
    // A new scene has none of the old one's rows.
    world.start(0);
    EXPECT_FALSE(screen.offersSettings());
}

}  // namespace
}  // namespace ch
