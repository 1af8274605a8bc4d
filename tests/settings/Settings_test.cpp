/*
 * Starts scenes in a test world and checks that three things agree: the words and numbers in the
 * store, the rows and text the widgets show, and the settings the engine has in force. What is
 * stored or set before `start` is what the scene finds as it begins; after that the tests act
 * through presses, picks, slides and typing, then run frames before they look again. Store,
 * widgets and engine belong to one world, so a fresh world gives each independent case a clean
 * slate, while loading another scene in the same world shows what the store carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/SceneCatalog.h"
#include "game/SceneNames.h"
#include "game/leaderboard/WhenStart.h"
#include "game/menus/TranslateLang.h"
#include "game/progression/StoreKeys.h"
#include "game/settings/GraphicsTables.h"
#include "game/settings/LanguageChoice.h"
#include "game/settings/SettingsScript.h"
#include "platform/Dropdown.h"
#include "platform/Label.h"
#include "platform/RenderSettings.h"
#include "platform/Slider.h"
#include "platform/TextEntry.h"
#include "support/SharedCatalog.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// Render settings before a scene starts, chosen apart from every value a table gives where
// that matters, so a change shows.
constexpr int kQualityBefore = 0;
// The vsync captions give 0 or 2, so a count still at 1 means no stored word was applied.
constexpr int kVSyncBefore = 1;
// "4X" also gives 4, so the cases that start from this value store "2X", "8X" or "Disabled" when
// they expect a change.
constexpr int kMsaaBefore = 4;

// The three graphics settings as one value, so that a single comparison covers them all and a
// failure prints them side by side.
struct Render {
    int quality, vsync, msaa;
    friend bool operator==(const Render&, const Render&) = default;
};
// Found by GoogleTest through the argument's namespace; without it a failed comparison would print
// raw bytes instead of, say, {3,0,0}.
std::ostream& operator<<(std::ostream& os, const Render& r) {
    return os << "{" << r.quality << "," << r.vsync << "," << r.msaa << "}";
}
// Copies the numbers out, so the result stays as it was when the engine's settings change later.
Render renderOf(Engine& e) {
    const RenderSettings& r = e.renderSettings();
    return {r.qualityLevel(), r.vSyncCount(), r.msaaSamples()};
}

// Each stored word is looked up in its own table and applied by itself; an empty or unknown one
// leaves its setting alone. The match is exact: "low" and "Medium " with its trailing space find
// nothing, nor does "8X Multi Sampling", which is the caption shown and not the stored word "8X".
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
        // A scene with nothing but the controller: what changes comes from it and the store, with
        // no settings screen taking part.
        test::TestWorld w([](int, Scene& scene) { scene.create("WhenStart").add<WhenStart>(); });
        write(w.store(), kUserName, "me");
        write(w.store(), kGraphicS, c.quality);
        write(w.store(), kVSyncS, c.vsync);
        write(w.store(), kAntiAliasing, c.antiAliasing);
        RenderSettings& r = w.engine().renderSettings();
        // Set before `start`, which applies the stored words before it returns; set afterwards,
        // these values would overwrite the result.
        r.setQualityLevel(kQualityBefore);
        r.setVSyncCount(kVSyncBefore);
        r.setMsaaSamples(kMsaaBefore);
        w.start(3);
        EXPECT_EQ(renderOf(w.engine()), c.expected)
            << c.quality << "/" << c.vsync << "/" << c.antiAliasing;
    }
}

// The catalog's scenes with a user name already stored. The scene builder keeps `this`, so an
// object of this type has to stay where it was constructed.
struct SettingsWorld {
    const SceneCatalog& catalog = test::sharedCatalog();
    // Declared after `catalog`, since members are initialised in that order and the builder reads
    // the reference.
    test::TestWorld world{[this](int index, Scene& scene) { catalog.build(index, scene); }};
    SettingsWorld() { write(world.store(), kUserName, "me"); }
    template <class T>
    T& widget(std::string_view name) {
        // Dereferenced unchecked: the scene must be started and the named object must carry a T.
        return *world.object(name).get<T>();
    }
    // The press makes the screen active and the frame lets it run, which is when it writes its
    // choices to the store. Needs a started scene.
    void open() {
        world.press(names::kOpenSettings);
        world.frames(1);
    }
};

TEST(SettingsScript, EmptyStoreShowsDefaultsAndStoresTheCaptionsOnceOpen) {
    SettingsWorld s;
    s.world.start(0);
    // Read before a frame has run, so the controls must be filled by the start itself, with the
    // screen still closed.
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

    // The game starts in choices the screen has; open, it stores them and changes nothing.
    EXPECT_EQ(renderOf(s.world.engine()), (Render{3, 0, 0}));
    s.open();
    EXPECT_EQ(read(s.world.store(), kGraphicS), "Medium");
    EXPECT_EQ(read(s.world.store(), kVSyncS), "Disabled");
    EXPECT_EQ(read(s.world.store(), kAntiAliasing), "Disabled");
    // The 0 checked next could also be what reading an absent key gives, so the entry itself is
    // looked for first.
    EXPECT_EQ(s.world.store().find(kEnabledParticles.name) != nullptr, true);
    // The number stored is the dropdown's row, and row 0 is captioned "Enabled": despite the key's
    // name, 0 means that particles are on.
    EXPECT_EQ(read(s.world.store(), kEnabledParticles), 0);
    EXPECT_EQ(renderOf(s.world.engine()), (Render{3, 0, 0}));
}

// With nothing stored, the screen must take its rows from the settings in force, not from fixed
// defaults. For {5, 2, 8} that means Ultra, Enabled and 8X; a screen that opened on its first rows
// would store and apply those over the player's state.
TEST(SettingsScript, LookingAtTheScreenOnAnEmptyStoreChangesNothing) {
    // The state a fresh game starts in first, then others a scene may find in force.
    const Render befores[] = {{3, 0, 0}, {5, 2, 8}, {1, 2, 4}, {4, 0, 2}};
    for (const Render& before : befores) {
        SettingsWorld s;
        RenderSettings& r = s.world.engine().renderSettings();
        // Each number here is one that some row of its table gives, so the screen can show the
        // state exactly and store it without loss.
        r.setQualityLevel(before.quality);
        r.setVSyncCount(before.vsync);
        r.setMsaaSamples(before.msaa);
        s.world.start(0);
        s.open();
        s.world.frames(3);
        s.world.press(names::kCloseSettings);
        s.world.frames(2);
        EXPECT_FALSE(s.world.object(names::kSettingsScreen).activeSelf());
        EXPECT_EQ(renderOf(s.world.engine()), before);
        // What the screen stored is the same state: the next scenes apply it and show it.
        s.world.engine().loadScene(3);
        s.world.frames(1);
        EXPECT_EQ(renderOf(s.world.engine()), before);
        s.world.engine().loadScene(0);
        s.world.frames(1);
        s.open();
        EXPECT_EQ(renderOf(s.world.engine()), before);
        EXPECT_EQ(read(s.world.store(), kEnabledParticles), 0);
    }
}

// A row is not the value it applies: "High" is row 2 but quality level 4, "Enabled" is vsync row 1
// but count 2, and "4X" is row 2 but 4 samples. The screen is never opened here, so both the
// controls and the engine are set by the start alone.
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
    // The unknown word is replaced by the caption of the level in force, 3, which is "Medium".
    EXPECT_EQ(read(s.world.store(), kGraphicS), "Medium");

    auto& ui = s.world.engine().ui();
    ui.choose(s.widget<Dropdown>("antialiasing"), 3);
    // Row 1 is the row already shown, so picking it has to leave "Medium" and level 3 as they are.
    ui.choose(s.widget<Dropdown>("graphics"), 1);
    ui.choose(s.widget<Dropdown>("vsync"), 1);
    ui.choose(s.widget<Dropdown>("particles"), 1);
    ui.slide(s.widget<Slider>("sensitivityS"), 72.0f);
    // The picks reach the store and the engine within this one frame.
    s.world.frames(1);
    EXPECT_EQ(read(s.world.store(), kAntiAliasing), "8X");
    EXPECT_EQ(read(s.world.store(), kGraphicS), "Medium");
    EXPECT_EQ(read(s.world.store(), kVSyncS), "Enabled");
    EXPECT_EQ(read(s.world.store(), kEnabledParticles), 1);
    EXPECT_EQ(read(s.world.store(), kSensAmount), 72.0f);
    EXPECT_EQ(renderOf(s.world.engine()), (Render{3, 2, 8}));

    // The next scene with a controller applies them again.
    RenderSettings& r = s.world.engine().renderSettings();
    // Two settings are moved off the chosen values, so their return to 3 and 8 can come only from
    // the store being applied again.
    r.setMsaaSamples(0);
    r.setQualityLevel(0);
    s.world.engine().loadScene(3);
    s.world.frames(1);
    EXPECT_EQ(renderOf(s.world.engine()), (Render{3, 2, 8}));
}

// The samples asked for and the samples the device gives are separate numbers, and the note
// compares them. Asked 8 and given 4, it names the 4X limit; asked 4 and given 0, it says there is
// none at all. It stays empty when the two are equal or when the given count is -1.
TEST(SettingsScript, MultisamplingTheDeviceCannotGiveIsNotedAndStaysChosen) {
    const struct {
        SystemLanguage language;
        int asked, given;
        const char* note;
    } cases[] = {
        {SystemLanguage::English, 8, 4, "This device: 4X at most"},
        {SystemLanguage::Turkish, 8, 4, "Bu cihazda en fazla 4X"},
        {SystemLanguage::English, 4, 0, "Not on this device"},
        {SystemLanguage::Turkish, 2, 0, "Bu cihazda yok"},
        {SystemLanguage::English, 8, 8, ""},
        {SystemLanguage::English, 8, -1, ""},  // nothing drawn yet
        {SystemLanguage::English, 0, 0, ""},
    };
    for (const auto& c : cases) {
        const SceneCatalog& catalog = test::sharedCatalog();
        // Built by hand because the system language is an argument of the world's constructor, and
        // `SettingsWorld` passes none.
        test::TestWorld w([&](int index, Scene& scene) { catalog.build(index, scene); },
                          c.language);
        write(w.store(), kUserName, "me");
        w.start(0);
        w.press(names::kOpenSettings);
        w.frames(1);
        // Turns a sample count into the dropdown's row, for example 8 into row 3. The count must
        // be one the table has, since the row found is dereferenced.
        const int row =
            indexOf(kAntiAliasingTable,
                    *findRow(kAntiAliasingTable, &AntiAliasingChoice::samples, c.asked));
        w.engine().ui().choose(*w.object("antialiasing").get<Dropdown>(), row);
        RenderSettings& r = w.engine().renderSettings();
        // Set after the pick and before the frame, so that the frame sees both numbers when it
        // writes the note.
        r.setMsaaSamplesGiven(c.given);
        w.frames(1);
        EXPECT_EQ(w.object("msaaNote").get<Label>()->text, c.note) << c.asked << "/" << c.given;
        // The choice stands as it was made.
        EXPECT_EQ(r.msaaSamples(), c.asked);
        EXPECT_EQ(read(w.store(), kAntiAliasing),
                  findRow(kAntiAliasingTable, &AntiAliasingChoice::samples, c.asked)->stored);
    }
}

// The buttons are numbered from 1 and the stored skies from 0, so "SelectedSkybox3" stores 2. The
// order runs downwards because an empty store shows sky 0: starting with the third button makes
// every press a real change.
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
        // Addresses are compared: the engine must point at the catalog's own sky, not at a copy of
        // it.
        EXPECT_EQ(s.world.engine().renderSettings().sky(), &s.catalog.assets().sky(c.stored));
        EXPECT_EQ(read(s.world.store(), kCurrentSkybox), c.stored);
    }
    s.world.press(names::kCloseSettings);
    s.world.frames(1);
    EXPECT_FALSE(s.world.object(names::kSettingsScreen).activeSelf());
}

// Captions follow the language but the stored words do not, so a choice made in Turkish is still
// found after the language changes. Row 2 shows "Yüksek", stores "High" and applies level 4.
TEST(SettingsScript, TurkishCaptionsStoreTheEnglishWords) {
    const SceneCatalog& catalog = test::sharedCatalog();
    test::TestWorld world([&catalog](int index, Scene& scene) { catalog.build(index, scene); },
                          SystemLanguage::Turkish);
    write(world.store(), kUserName, "me");
    world.start(0);
    auto& graphics = *world.object("graphics").get<Dropdown>();
    auto& antialiasing = *world.object("antialiasing").get<Dropdown>();
    EXPECT_EQ(graphics.options(), (std::vector<std::string>{"Düşük", "Orta", "Yüksek", "Ultra"}));
    EXPECT_EQ(world.object("vsync").get<Dropdown>()->options(),
              (std::vector<std::string>{"Kapalı", "Açık"}));
    EXPECT_EQ(world.object("particles").get<Dropdown>()->options(),
              (std::vector<std::string>{"Açık", "Kapalı"}));
    world.press(names::kOpenSettings);
    world.frames(1);
    world.engine().ui().choose(graphics, 2);
    world.engine().ui().choose(antialiasing, 1);
    world.frames(2);
    EXPECT_EQ(graphics.captionText(), "Yüksek");
    EXPECT_EQ(antialiasing.captionText(), "2X Çoklu Örnekleme");
    EXPECT_EQ(read(world.store(), kGraphicS), "High");
    EXPECT_EQ(read(world.store(), kAntiAliasing), "2X");
    // This dropdown was not touched; opening the screen stored its row, and that too in English.
    EXPECT_EQ(read(world.store(), kVSyncS), "Disabled");
    EXPECT_EQ(renderOf(world.engine()), (Render{4, 0, 2}));
}

// The settings screen's language and vibration choices alone, beside a label that follows the
// language.
struct ChoicesWorld {
    // Null until the builder below runs, which fills them in. They stand above `world` so that
    // their own initialisers are done before the builder can write to them.
    SettingsScript* settings = nullptr;
    Dropdown* language = nullptr;
    Dropdown* vibration = nullptr;
    Label* caption = nullptr;
    test::TestWorld world;
    explicit ChoicesWorld(SystemLanguage system)
        : world(
              [this](int, Scene& scene) {
                  // Nothing here closes this object, so the script runs from the first frame and
                  // the tests need no press to open it.
                  SceneObject& screen = scene.create("screen");
                  settings = &screen.add<SettingsScript>();
                  language = &scene.create("language", &screen).add<Dropdown>();
                  language->setOptions(captionsOf(kLanguageTable));
                  // Only the language and vibration controls are handed over, so the script has to
                  // work with its other controls left unset.
                  settings->language = language;
                  vibration = &scene.create("vibration", &screen).add<Dropdown>();
                  vibration->setOptions(captionsOf(kVibrationTable));
                  settings->vibration = vibration;
                  SceneObject& text = scene.create("caption");
                  caption = &text.add<Label>("SETTINGS");
                  // Sits on the label's own object and carries both texts, so the caption shows
                  // whether a change of language reaches objects outside the settings screen.
                  auto& translate = text.add<TranslateLang>();
                  translate.englishTranslate = "SETTINGS";
                  translate.turkishTranslate = "AYARLAR";
              },
              system) {}
};

TEST(SettingsScript, TheLanguageIsTheSystemsUntilChosenThenStoredAndShownAtOnce) {
    for (SystemLanguage system :
         {SystemLanguage::English, SystemLanguage::Turkish, SystemLanguage::Other}) {
        SCOPED_TRACE(static_cast<int>(system));
        ChoicesWorld c(system);
        c.world.start(0);
        c.world.frames(3);
        // Looking chooses nothing: the system's language stays, nothing is stored.
        EXPECT_EQ(c.language->value(), system == SystemLanguage::Turkish ? 1 : 0);
        EXPECT_EQ(c.world.store().find(kLanguage.name), nullptr);
        EXPECT_EQ(c.world.store().find(kVibrationOff.name), nullptr);
        EXPECT_EQ(c.world.game().language(), system);
    }
    ChoicesWorld c(SystemLanguage::English);
    c.world.start(0);
    c.world.frames(1);
    EXPECT_EQ(c.caption->text, "SETTINGS");
    c.world.engine().ui().choose(*c.language, 1);
    // One frame has to carry the pick to the store, the game's language and the label.
    c.world.frames(1);
    EXPECT_EQ(read(c.world.store(), kLanguage), "tr");
    EXPECT_EQ(c.world.game().language(), SystemLanguage::Turkish);
    EXPECT_EQ(c.caption->text, "AYARLAR");
    EXPECT_EQ(c.vibration->options(), (std::vector<std::string>{"Açık", "Kapalı"}));
    // Each language is named in itself, so these captions stay the same while the vibration
    // captions above turn Turkish.
    EXPECT_EQ(c.language->options(), (std::vector<std::string>{"English", "Türkçe"}));
    EXPECT_EQ(chosenLanguage(c.world.store()), SystemLanguage::Turkish);
    // And back.
    c.world.engine().ui().choose(*c.language, 0);
    c.world.frames(1);
    EXPECT_EQ(read(c.world.store(), kLanguage), "en");
    EXPECT_EQ(c.caption->text, "SETTINGS");
    EXPECT_EQ(chosenLanguage(c.world.store()), SystemLanguage::English);
    // A stored code of no language is none chosen.
    write(c.world.store(), kLanguage, "fr");
    EXPECT_EQ(chosenLanguage(c.world.store()), std::nullopt);
}

// The stored flag says that vibration is off, so it matches the rows: 0 is "On", 1 is "Off", and a
// store without the key reads as on.
TEST(SettingsScript, VibrationIsStoredOnceTurnedOffAndShownFromTheStore) {
    ChoicesWorld c(SystemLanguage::English);
    c.world.start(0);
    c.world.frames(1);
    EXPECT_EQ(c.vibration->captionText(), "On");
    c.world.engine().ui().choose(*c.vibration, 1);
    c.world.frames(1);
    EXPECT_EQ(read(c.world.store(), kVibrationOff), 1);
    ChoicesWorld again(SystemLanguage::English);
    // The second world has a store of its own, so the flag is written again, before the start that
    // has to show it.
    write(again.world.store(), kVibrationOff, 1);
    again.world.start(0);
    EXPECT_EQ(again.vibration->captionText(), "Off");
}

TEST(SettingsScript, TheChosenSkyIsTheMenusAndTheLeaderboardsAtTheirNextStart) {
    // Nothing stored shows the first sky; a number out of range the nearest one.
    const struct {
        int stored;
        int shown;
    } cases[] = {{-1, 0}, {1, 1}, {2, 2}, {7, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The menu is scene 0 and the leaderboard scene 3; both must read the same stored number
        // as they start.
        for (const int scene : {0, 3}) {
            SettingsWorld s;
            // -1 marks the case with nothing stored and is never written. The stored 7 is past the
            // last sky, so sky 2 is shown.
            if (c.stored >= 0) {
                write(s.world.store(), kCurrentSkybox, c.stored);
            }
            s.world.start(scene);
            s.world.frames(1);
            EXPECT_EQ(s.world.engine().renderSettings().sky(), &s.catalog.assets().sky(c.shown));
        }
    }
    // Picked on the settings screen, it is still the menu's when the menu comes again.
    SettingsWorld s;
    s.world.start(0);
    s.open();
    s.world.press("SelectedSkybox3");
    s.world.frames(1);
    s.world.engine().loadScene(0);
    s.world.frames(2);
    EXPECT_EQ(s.world.engine().renderSettings().sky(), &s.catalog.assets().sky(2));
}

TEST(SettingsScript, TheLanguageRowTurnsTheWholeMenuAtOnceAndIsStored) {
    SettingsWorld s;
    s.world.start(0);
    s.open();
    // Both references are used across the language changes, so the menu must rewrite its widgets
    // in place and not build new ones.
    Dropdown& language = s.widget<Dropdown>("language");
    Label& title = s.widget<Label>("SettingsTitle");
    // The cases run Turkish first, then English; starting from English is what makes each of them
    // a change.
    ASSERT_EQ(title.text, "SETTINGS");
    const struct {
        int row;
        const char* code;
        const char* title;
        const char* caption;
        std::vector<std::string> vibration;
    } cases[] = {
        {1, "tr", "AYARLAR", "Türkçe", {"Açık", "Kapalı"}},
        {0, "en", "SETTINGS", "English", {"On", "Off"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        s.world.engine().ui().choose(language, c.row);
        s.world.frames(2);
        EXPECT_EQ(read(s.world.store(), kLanguage), c.code);
        EXPECT_EQ(title.text, c.title);
        EXPECT_EQ(language.captionText(), c.caption);
        EXPECT_EQ(s.widget<Dropdown>("vibration").options(), c.vibration);
    }
}

TEST(SettingsScript, TheNameEntryCountsItsCharactersToTheLimit) {
    SettingsWorld s;
    s.world.start(0);
    s.open();
    TextEntry& entry = s.widget<TextEntry>(names::kUserNameEntry);
    // The counter is a separate object, named after the entry with "Count" added.
    Label& count = s.widget<Label>(std::string(names::kUserNameEntry) + "Count");
    EXPECT_EQ(count.text, "0/16");
    // Letters of two bytes count once; at the limit the count turns to the warning colour.
    const struct {
        const char* typed;
        const char* shown;
        bool full;
    } steps[] = {{"Çağrı", "5/16", false}, {"Supercalifragilistic", "16/16", true}};
    // Taken while the count is 0/16, before the limit can have changed the colour.
    const Color normal = count.color;
    for (const auto& c : steps) {
        SCOPED_TRACE(c.typed);
        // Typing adds to what is there: the second step brings 20 letters to the 5 present, and
        // the entry keeps the 11 that fit.
        s.world.engine().ui().type(entry, c.typed);
        s.world.frames(1);
        EXPECT_EQ(count.text, c.shown);
        EXPECT_EQ(count.color == normal, !c.full);
    }
    // The cut counts characters, not bytes: "Çağrı" is 5 characters in 8 bytes, and a limit of 16
    // bytes would have kept only 8 of the letters that follow.
    EXPECT_EQ(entry.text(), "ÇağrıSupercalifr");
}

}  // namespace
}  // namespace ch
