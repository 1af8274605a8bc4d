#include <gtest/gtest.h>

#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/Image.h"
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

}  // namespace
}  // namespace ch
