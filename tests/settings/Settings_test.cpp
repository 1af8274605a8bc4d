#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/SceneCatalog.h"
#include "support/SharedCatalog.h"
#include "game/leaderboard/WhenStart.h"
#include "game/progression/StoreKeys.h"
#include "platform/Dropdown.h"
#include "platform/RenderSettings.h"
#include "platform/Slider.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// Render settings before a scene starts, chosen apart from every value a table gives where
// that matters, so a change shows.
constexpr int kQualityBefore = 0;
constexpr int kVSyncBefore = 1;
constexpr int kMsaaBefore = 4;

struct Render {
    int quality, vsync, msaa;
    friend bool operator==(const Render&, const Render&) = default;
};
std::ostream& operator<<(std::ostream& os, const Render& r) {
    return os << "{" << r.quality << "," << r.vsync << "," << r.msaa << "}";
}
Render renderOf(Engine& e) {
    const RenderSettings& r = e.renderSettings();
    return {r.qualityLevel(), r.vSyncCount(), r.msaaSamples()};
}

TEST(StoredGraphics, AppliedWhenAControllerStarts) {
    const struct {
        const char* quality;
        const char* vsync;
        const char* antiAliasing;
        Render expected;
    } cases[] = {
        {"", "", "", {kQualityBefore, kVSyncBefore, kMsaaBefore}},
        {"", "", "8X", {kQualityBefore, kVSyncBefore, 8}},
        {"Medium", "", "", {3, kVSyncBefore, kMsaaBefore}},
        {"Low", "Enabled", "2X", {1, 2, 2}},
        {"High", "Disabled", "Disabled", {4, 0, 0}},
        {"Ultra", "", "", {5, kVSyncBefore, kMsaaBefore}},
        {"low", "enabled", "8x", {kQualityBefore, kVSyncBefore, kMsaaBefore}},
        {"Medium ", "", "8X Multi Sampling", {kQualityBefore, kVSyncBefore, kMsaaBefore}},
    };
    for (const auto& c : cases) {
        test::TestWorld w([](int, Scene& scene) { scene.create("WhenStart").add<WhenStart>(); });
        write(w.store(), kUserName, "me");
        write(w.store(), kGraphicS, c.quality);
        write(w.store(), kVSyncS, c.vsync);
        write(w.store(), kAntiAliasing, c.antiAliasing);
        RenderSettings& r = w.engine().renderSettings();
        r.setQualityLevel(kQualityBefore);
        r.setVSyncCount(kVSyncBefore);
        r.setMsaaSamples(kMsaaBefore);
        w.start(3);
        EXPECT_EQ(renderOf(w.engine()), c.expected)
            << c.quality << "/" << c.vsync << "/" << c.antiAliasing;
    }
}

struct SettingsWorld {
    const SceneCatalog& catalog = test::sharedCatalog();
    test::TestWorld world{[this](int index, Scene& scene) { catalog.build(index, scene); }};
    SettingsWorld() { write(world.store(), kUserName, "me"); }
    template <class T>
    T& widget(std::string_view name) {
        return *world.object(name).get<T>();
    }
    void open() {
        world.press("openSettings");
        world.frames(1);
    }
};

TEST(SettingsScript, EmptyStoreShowsDefaultsAndStoresTheCaptionsOnceOpen) {
    SettingsWorld s;
    s.world.start(0);
    EXPECT_EQ(s.widget<Slider>("sensitivityS").value(), 50.0f);
    EXPECT_EQ(s.widget<Dropdown>("particles").value(), 0);
    EXPECT_EQ(s.widget<Dropdown>("graphics").options(),
              (std::vector<std::string>{"Low", "Medium", "High", "Ultra"}));
    EXPECT_EQ(s.widget<Dropdown>("vsync").options(),
              (std::vector<std::string>{"Disabled", "Enabled"}));
    EXPECT_EQ(s.widget<Dropdown>("antialiasing").options(),
              (std::vector<std::string>{"Disabled", "2X Multi Sampling", "4X Multi Sampling",
                                        "8X Multi Sampling"}));
    EXPECT_EQ(s.widget<Dropdown>("particles").options(),
              (std::vector<std::string>{"Enabled", "Disabled"}));
    // Closed, the screen stores nothing.
    s.world.frames(2);
    EXPECT_EQ(read(s.world.store(), kGraphicS), "");

    s.open();
    EXPECT_EQ(read(s.world.store(), kGraphicS), "Low");
    EXPECT_EQ(read(s.world.store(), kVSyncS), "Disabled");
    EXPECT_EQ(read(s.world.store(), kAntiAliasing), "Disabled");
    EXPECT_EQ(s.world.store().find(kEnabledParticles.name) != nullptr, true);
    EXPECT_EQ(read(s.world.store(), kEnabledParticles), 0);
    EXPECT_EQ(renderOf(s.world.engine()), (Render{1, 0, 0}));
}

TEST(SettingsScript, StoredChoicesSetTheControls) {
    SettingsWorld s;
    write(s.world.store(), kGraphicS, "High");
    write(s.world.store(), kVSyncS, "Enabled");
    write(s.world.store(), kAntiAliasing, "4X");
    write(s.world.store(), kEnabledParticles, 1);
    write(s.world.store(), kSensAmount, 80.0f);
    s.world.start(0);
    EXPECT_EQ(s.widget<Dropdown>("graphics").value(), 2);
    EXPECT_EQ(s.widget<Dropdown>("vsync").value(), 1);
    EXPECT_EQ(s.widget<Dropdown>("antialiasing").value(), 2);
    EXPECT_EQ(s.widget<Dropdown>("particles").value(), 1);
    EXPECT_EQ(s.widget<Slider>("sensitivityS").value(), 80.0f);
    EXPECT_EQ(renderOf(s.world.engine()), (Render{4, 2, 4}));
}

TEST(SettingsScript, ChoicesAreAppliedStoredAndComeBack) {
    SettingsWorld s;
    write(s.world.store(), kGraphicS, "Superb");  // matches no caption: overwritten once open
    s.world.start(0);
    s.open();
    EXPECT_EQ(read(s.world.store(), kGraphicS), "Low");

    auto& ui = s.world.engine().ui();
    ui.choose(s.widget<Dropdown>("antialiasing"), 3);
    ui.choose(s.widget<Dropdown>("graphics"), 1);
    ui.choose(s.widget<Dropdown>("vsync"), 1);
    ui.choose(s.widget<Dropdown>("particles"), 1);
    ui.slide(s.widget<Slider>("sensitivityS"), 72.0f);
    s.world.frames(1);
    EXPECT_EQ(read(s.world.store(), kAntiAliasing), "8X");
    EXPECT_EQ(read(s.world.store(), kGraphicS), "Medium");
    EXPECT_EQ(read(s.world.store(), kVSyncS), "Enabled");
    EXPECT_EQ(read(s.world.store(), kEnabledParticles), 1);
    EXPECT_EQ(read(s.world.store(), kSensAmount), 72.0f);
    EXPECT_EQ(renderOf(s.world.engine()), (Render{3, 2, 8}));

    // The next scene with a controller applies them again.
    RenderSettings& r = s.world.engine().renderSettings();
    r.setMsaaSamples(0);
    r.setQualityLevel(0);
    s.world.engine().loadScene(3);
    s.world.frames(1);
    EXPECT_EQ(renderOf(s.world.engine()), (Render{3, 2, 8}));
}

TEST(SettingsScript, SkyButtonsShowAndStoreTheirSky) {
    const struct {
        const char* button;
        int stored;
    } cases[] = {{"SelectedSkybox3", 2}, {"SelectedSkybox2", 1}, {"SelectedSkybox1", 0}};
    SettingsWorld s;
    s.world.start(0);
    s.open();
    for (const auto& c : cases) {
        s.world.press(c.button);
        s.world.frames(1);
        EXPECT_EQ(s.world.engine().renderSettings().sky(), &s.catalog.assets().sky(c.stored));
        EXPECT_EQ(read(s.world.store(), kCurrentSkybox), c.stored);
    }
    s.world.press("closeSettings");
    s.world.frames(1);
    EXPECT_FALSE(s.world.object("SettingsScreen").activeSelf());
}

}  // namespace
}  // namespace ch
