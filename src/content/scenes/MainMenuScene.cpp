#include "content/scenes/MainMenuScene.h"

#include <algorithm>
#include <array>

#include "content/UiKit.h"
#include "content/assets/GameAssets.h"
#include "game/SceneNames.h"
#include "game/leaderboard/GetScore.h"
#include "game/leaderboard/SetUserName.h"
#include "game/leaderboard/WhenStart.h"
#include "game/menus/CharacterCount.h"
#include "game/menus/ChoiceMark.h"
#include "game/menus/ClickPlay.h"
#include "game/menus/ExamineBall.h"
#include "game/menus/ExitScript.h"
#include "game/menus/FadeOut.h"
#include "game/menus/GetMoneyTxt.h"
#include "game/menus/MenuTransmission.h"
#include "game/menus/RotCam.h"
#include "game/menus/SceneMusic.h"
#include "game/progression/StoreKeys.h"
#include "game/settings/GraphicsTables.h"
#include "game/settings/MsaaNote.h"
#include "game/settings/SettingsScript.h"
#include "game/settings/SoundLevels.h"
#include "platform/Camera.h"
#include "platform/Game.h"
#include "platform/Light.h"
#include "platform/MeshRenderer.h"
#include "platform/RenderSettings.h"
#include "platform/Scene.h"
#include "platform/protocol/LeaderboardProtocol.h"

namespace ch {

namespace {
using Palette = UiKit::Palette;

// The sensitivity slider's range; the column turns at half the value (degrees per second per
// unit of drag), so 10 is sluggish and 100 twitchy. 50 is the default.
constexpr float kSensitivityMin = 10.0f;
constexpr float kSensitivityMax = 100.0f;
constexpr float kSensitivityDefault = 50.0f;
// The sound and music sliders run in percent of the full level.
constexpr float kLevelMax = 100.0f;
// Characters a user name holds at most; "," would split the leaderboard's reply. The bytes it
// holds are the protocol's: sixteen Turkish letters fit, sixteen of a three-byte script would not.
constexpr int kNameLimit = 16;

// The item the run equips; where it would equip none, the menu's stage shows the first.
int equipped(const Store& store, IntKey key) {
    return equippedSlot(store, key).value_or(1);
}

// The menu's scene buttons and its settings button.
constexpr Vec2 kWideButton{450.0f, 130.0f};

// A settings row: its caption at the left, the control at the right.
constexpr float kRowCaptionX = -230.0f;
constexpr float kRowControlX = 200.0f;
constexpr Vec2 kRowControlSize{460.0f, 96.0f};

void rowCaption(UiKit& ui, SceneObject& parent, std::string name, const UiKit::Text& text,
                float y) {
    ui.label(parent, std::move(name), text, {kRowCaptionX, y}, {420.0f, 90.0f}, 40.0f,
             Palette::textDim, true, Label::Align::Left);
}

// Opens the drop-down on the row whose platform value is in force; a value no row has leaves it
// on its first option.
template <class Row, std::size_t N>
void openOn(Dropdown& dropdown, const std::array<Row, N>& table, int Row::*field, int value) {
    if (const Row* row = findRow(table, field, value)) {
        dropdown.setValue(indexOf(table, *row));
    }
}

// The ball on show, on a pedestal, with the camera on its rotor looking at it.
void buildStage(Scene& scene, const GameAssets& assets) {
    const Store& store = scene.game().store();

    SceneObject& rotor = scene.create(names::kCamRotor);
    SceneObject& camera = scene.create("Main Camera", &rotor);
    camera.setLocalPosition({0.0f, 1.5f, -6.2f});
    camera.setLocalRotation(eulerDegrees(12.0f, 0.0f, 0.0f));
    camera.add<Camera>();
    // The slow orbit about the ball, easing the rotor to where it settles in the menu.
    auto& orbit = rotor.add<RotCam>();
    orbit.speed = 12.0f;  // degrees per game second
    orbit.camPos = &scene.create("CamPos");

    SceneObject& ball = scene.create("MenuBall");
    ball.setLocalScale(Vec3(1.6f));
    ball.add<MeshRenderer>(assets.ballMesh(), assets.ballMaterial(equipped(store, kCurrentBall)));

    const int skin = equipped(store, kCurrentPlatform);
    SceneObject& pedestal = scene.create("MenuPedestal");
    pedestal.setPosition({0.0f, -0.8f - GameAssets::kPlatformHalfExtents.z, 0.0f});
    // Platforms are modelled with their thickness along z; this one lies flat.
    pedestal.setRotation(angleAxisDegrees(-90.0f, {1.0f, 0.0f, 0.0f}));
    pedestal.add<MeshRenderer>(assets.platformMesh(skin), assets.platformMaterial(skin));
}

// The settings screen's panel with its edge and title.
SceneObject& settingsPanel(UiKit& ui, SceneObject& canvas) {
    SceneObject& screen =
        ui.panel(canvas, names::kSettingsScreen, {0.0f, 0.0f}, {1000.0f, 1800.0f}, 1.0f, true);
    screen.get<Image>()->color = Palette::panel.withAlpha(0.96f);
    ui.image(screen, "SettingsEdge", {0.0f, 0.0f}, {1000.0f, 1800.0f}, Palette::accentSoft,
             Image::Shape::Frame)
        .ringWidth = 4.0f;
    ui.label(screen, "SettingsTitle", menuText("SETTINGS", "AYARLAR"), {0.0f, 800.0f},
             {900.0f, 110.0f}, 76.0f, Palette::accent, true)
        .wrap = false;
    return screen;
}

// The player's leaderboard name: the one in use, the entry for a new one and its SAVE button,
// which also updates the name on the menu's card.
void buildNameRow(Scene& scene, UiKit& ui, SceneObject& screen, Label& cardName) {
    rowCaption(ui, screen, "NameCaption", menuText("PLAYER NAME", "OYUNCU ADI"), 670.0f);
    Label& current = ui.label(screen, "userNameTxt", "", {kRowControlX, 670.0f}, {460.0f, 90.0f},
                              42.0f, Palette::text, true, Label::Align::Right);
    current.wrap = false;
    current.ellipsis = true;
    TextEntry& entry =
        ui.textEntry(screen, names::kUserNameEntry, {-160.0f, 560.0f}, {540.0f, 100.0f},
                     menuText("New name", "Yeni ad").shown(scene.game().language()));
    entry.characterLimit = kNameLimit;
    entry.byteLimit = static_cast<int>(protocol::kMaxUserNameBytes);
    entry.forbiddenCharacters = ",";
    // The limit, beside the box, counting what is typed.
    auto& count = screen.add<CharacterCount>();
    count.entry = &entry;
    count.count = &ui.label(screen, std::string(names::kUserNameEntry) + "Count",
                            "0/" + std::to_string(kNameLimit), {175.0f, 560.0f}, {120.0f, 60.0f},
                            36.0f, Palette::textDim, true);
    count.count->wrap = false;
    count.normalColor = Palette::textDim;
    count.fullColor = Palette::warning;

    SceneObject& renamer = scene.create("SetUserName", &screen);
    auto& setName = renamer.add<SetUserName>();
    setName.inp = &entry;
    setName.userNameTxt = &current;
    Button& save =
        ui.button(screen, names::kSetUserName, menuText("SAVE", "KAYDET"), {345.0f, 560.0f},
                  {210.0f, 100.0f}, [&setName] { setName.setUserName(); });
    // The name on the menu's card follows a change made here.
    save.onClick([&cardName, &current] { cardName.text = current.text; });
    // The Enter key confirms the name as the button does.
    entry.onSubmit([&save](const std::string&) {
        for (const auto& action : save.actions()) {
            action();
        }
    });
    save.normalColor = Color::rgba8(0, 120, 150, 235);

    ui.image(screen, "SettingsRule", {0.0f, 480.0f}, {880.0f, 3.0f}, Palette::accentSoft,
             Image::Shape::Rect);
}

// Graphics and the drag sensitivity. The drop-downs list the tables' captions, which is what
// the screen matches.
SettingsScript& buildGraphicsRows(Scene& scene, UiKit& ui, SceneObject& screen) {
    auto& settings = screen.add<SettingsScript>();
    rowCaption(ui, screen, "GraphicsCaption", menuText("GRAPHICS", "GRAFİK"), 400.0f);
    settings.graphics = &ui.dropdown(screen, "graphics", {kRowControlX, 400.0f}, kRowControlSize,
                                     captionsOf(kQualityTable));
    rowCaption(ui, screen, "VSyncCaption", menuText("VSYNC", "DİKEY SENKRON"), 295.0f);
    settings.vsync = &ui.dropdown(screen, "vsync", {kRowControlX, 295.0f}, kRowControlSize,
                                  captionsOf(kVSyncTable));
    rowCaption(ui, screen, "AntiAliasingCaption", menuText("ANTI-ALIASING", "KENAR YUMUŞATMA"),
               190.0f);
    settings.antialiasing = &ui.dropdown(screen, "antialiasing", {kRowControlX, 190.0f},
                                         kRowControlSize, captionsOf(kAntiAliasingTable));
    // Where the device cannot give the multisampling chosen, it says so under the caption.
    auto& msaaNote = screen.add<MsaaNote>();
    msaaNote.note = &ui.label(screen, "msaaNote", "", {kRowCaptionX, 148.0f}, {420.0f, 38.0f},
                              30.0f, Palette::warning, true, Label::Align::Left);
    msaaNote.note->wrap = false;
    rowCaption(ui, screen, "ParticlesCaption", menuText("PARTICLES", "PARÇACIKLAR"), 85.0f);
    settings.particles = &ui.dropdown(screen, "particles", {kRowControlX, 85.0f}, kRowControlSize,
                                      captionsOf(kParticleTable));
    rowCaption(ui, screen, "VibrationCaption", menuText("VIBRATION", "TİTREŞİM"), -20.0f);
    settings.vibration = &ui.dropdown(screen, "vibration", {kRowControlX, -20.0f}, kRowControlSize,
                                      captionsOf(kVibrationTable));
    rowCaption(ui, screen, "LanguageCaption", menuText("LANGUAGE", "DİL"), -125.0f);
    settings.language = &ui.dropdown(screen, "language", {kRowControlX, -125.0f}, kRowControlSize,
                                     captionsOf(kLanguageTable));

    // The screen applies its drop-downs every frame while it is open, so each starts on the
    // choice in force: looking at the settings changes nothing. A stored choice, when there is
    // one, is what the screen's creation step shows instead.
    const RenderSettings& render = scene.game().render();
    openOn(*settings.graphics, kQualityTable, &QualityChoice::level, render.qualityLevel());
    openOn(*settings.vsync, kVSyncTable, &VSyncChoice::blanks, render.vSyncCount());
    openOn(*settings.antialiasing, kAntiAliasingTable, &AntiAliasingChoice::samples,
           render.msaaSamples());

    rowCaption(ui, screen, "SensitivityCaption", menuText("SENSITIVITY", "HASSASİYET"), -230.0f);
    Slider& sensitivity =
        ui.slider(screen, "sensitivityS", {kRowControlX, -230.0f}, {460.0f, 60.0f}, kSensitivityMin,
                  kSensitivityMax, kSensitivityDefault);
    settings.sensitivityS = &sensitivity;
    sensitivity.onValueChanged([&settings](float) { settings.sensAmountSettings(); });

    return settings;
}

// The three skies, each button wearing its own.
void buildSkyButtons(UiKit& ui, SceneObject& screen, const GameAssets& assets,
                     SettingsScript& settings) {
    ui.image(screen, "SkyRule", {0.0f, -300.0f}, {880.0f, 3.0f}, Palette::accentSoft,
             Image::Shape::Rect);
    ui.label(screen, "SkyCaption", menuText("SKY", "GÖKYÜZÜ"), {0.0f, -342.0f}, {880.0f, 60.0f},
             36.0f, Palette::textDim, true);
    settings.skybox1 = &assets.sky(0);
    settings.skybox2 = &assets.sky(1);
    settings.skybox3 = &assets.sky(2);
    const std::array<UiKit::Text, 3> skyNames = {
        menuText("NEON NIGHT", "NEON GECE"),
        menuText("SUNSET GRID", "GÜN BATIMI"),
        menuText("DEEP SPACE", "DERİN UZAY"),
    };
    const std::array<void (SettingsScript::*)(), 3> pick = {&SettingsScript::SelectedSkybox1,
                                                            &SettingsScript::SelectedSkybox2,
                                                            &SettingsScript::SelectedSkybox3};
    for (int k = 0; k < 3; ++k) {
        const SkyMaterial& sky = assets.sky(k);
        const auto op = pick[static_cast<std::size_t>(k)];
        Button& b = ui.button(screen, "SelectedSkybox" + std::to_string(k + 1),
                              skyNames[static_cast<std::size_t>(k)],
                              {-300.0f + 300.0f * static_cast<float>(k), -440.0f}, {270.0f, 130.0f},
                              [&settings, op] { (settings.*op)(); });
        // Each button wears its sky: the horizon's colour, edged with the glow band.
        b.normalColor = sky.horizon.withAlpha(0.85f);
        b.borderColor = sky.glow;
        if (Label* caption = UiKit::captionOf(b)) {
            caption->fontSize = 34.0f;
            caption->outline = true;
        }
        auto& chosen = b.object().add<ChoiceMark>();
        chosen.key = kCurrentSkybox;
        chosen.value = k;
        chosen.mark =
            &ui.chosenMark(b.object(), "SelectedSkybox" + std::to_string(k + 1) + "Mark", b.size);
        chosen.mark->setActive(false);
    }
}

// The levels of the sound effects and of the music.
void buildSoundRows(UiKit& ui, SceneObject& screen) {
    ui.image(screen, "SoundRule", {0.0f, -530.0f}, {880.0f, 3.0f}, Palette::accentSoft,
             Image::Shape::Rect);
    auto& levels = screen.add<SoundLevels>();
    rowCaption(ui, screen, "SoundCaption", menuText("SOUND", "SES"), -590.0f);
    levels.soundS = &ui.slider(screen, "soundS", {kRowControlX, -590.0f}, {460.0f, 60.0f}, 0.0f,
                               kLevelMax, kLevelMax);
    levels.soundS->onValueChanged([&levels](float) { levels.soundAmountSettings(); });
    rowCaption(ui, screen, "MusicCaption", menuText("MUSIC", "MÜZİK"), -680.0f);
    levels.musicS = &ui.slider(screen, "musicS", {kRowControlX, -680.0f}, {460.0f, 60.0f}, 0.0f,
                               kLevelMax, kLevelMax);
    levels.musicS->onValueChanged([&levels](float) { levels.musicAmountSettings(); });
}

void buildSettingsScreen(Scene& scene, UiKit& ui, SceneObject& canvas, const GameAssets& assets,
                         SceneObject& gui, Label& cardName) {
    SceneObject& screen = settingsPanel(ui, canvas);
    buildNameRow(scene, ui, screen, cardName);
    SettingsScript& settings = buildGraphicsRows(scene, ui, screen);
    buildSkyButtons(ui, screen, assets, settings);
    buildSoundRows(ui, screen);
    // The back key closes the screen as this button does.
    UiKit::backKey(ui.button(screen, names::kCloseSettings, menuText("CLOSE", "KAPAT"),
                             {0.0f, -800.0f}, {420.0f, 110.0f}, [&screen, &gui] {
                                 screen.setActive(false);
                                 gui.setActive(true);
                             }));

    // Hidden until the menu's settings button opens it.
    screen.setActive(false);
}

// The back key in the main menu asks before the game ends: a card over a shade that keeps
// presses from the menu beneath. STAY (or the back key again) closes it; QUIT ends the game.
// Once the menu is leaving (its cover fading in after PLAY or a scene button) the key asks
// nothing: the next scene is already on its way.
void buildQuitQuestion(UiKit& ui, SceneObject& canvas, SceneObject& gui,
                       const SceneObject& leaveCover) {
    SceneObject& shade = ui.panel(canvas, names::kQuitQuestion, {0.0f, 0.0f}, {1080.0f, 1920.0f});
    Image& shadeImage = *shade.get<Image>();
    shadeImage.color = Palette::cover.withAlpha(0.7f);
    shadeImage.shape = Image::Shape::Rect;
    shadeImage.raycastTarget = true;
    SceneObject& card = ui.panel(shade, "QuitCard", {0.0f, 0.0f}, {860.0f, 440.0f});
    card.get<Image>()->color = Palette::panel.withAlpha(0.97f);
    ui.image(card, "QuitCardEdge", {0.0f, 0.0f}, {860.0f, 440.0f}, Palette::warning,
             Image::Shape::Frame)
        .ringWidth = 4.0f;
    ui.label(card, "QuitTitle", menuText("QUIT THE GAME?", "OYUNDAN ÇIKILSIN MI?"), {0.0f, 110.0f},
             {800.0f, 100.0f}, 64.0f, Palette::text, true)
        .wrap = false;
    Button& leave =
        ui.button(card, "quitYes", menuText("QUIT", "ÇIK"), {-190.0f, -90.0f}, {320.0f, 120.0f});
    auto& exit = leave.object().add<ExitScript>();
    leave.onClick([&exit] { exit.exitGame(); });
    leave.borderColor = Palette::warning;
    Button& stay = ui.button(card, "quitNo", menuText("STAY", "KAL"), {190.0f, -90.0f},
                             {320.0f, 120.0f}, [&shade] { shade.setActive(false); });
    stay.normalColor = Color::rgba8(0, 150, 180, 240);
    UiKit::backKey(stay);
    shade.setActive(false);
    gui.add<BackKey>().onBack([&shade, &leaveCover] {
        if (!leaveCover.activeSelf()) {
            shade.setActive(true);
        }
    });
}
// The crystal balance, top right.
void buildBalance(UiKit& ui, SceneObject& gui) {
    SceneObject& balance = ui.holder(gui, "Balance", {300.0f, 855.0f});
    ui.image(balance, "BalanceBack", {0.0f, 0.0f}, {380.0f, 100.0f}, Palette::panel);
    ui.image(balance, "BalanceEdge", {0.0f, 0.0f}, {380.0f, 100.0f}, Palette::accentSoft,
             Image::Shape::Frame)
        .ringWidth = 3.0f;
    ui.crystalIcon(balance, "CrystalIcon", {-140.0f, 0.0f}, 62.0f);
    Label& money = ui.label(balance, names::kBalance, "", {30.0f, 0.0f}, {270.0f, 80.0f}, 50.0f,
                            Palette::text, true, Label::Align::Left);
    money.wrap = false;
    money.object().add<GetMoneyTxt>();
}

// The title and the player's card with the name and the best score; the card's name label is
// the one the settings screen's rename updates.
Label& buildTitleAndCard(UiKit& ui, SceneObject& gui, const Store& store, WhenStart& controller) {
    Label& title = ui.label(gui, "Title", "COLUMN HOP", {0.0f, 650.0f}, {1040.0f, 170.0f}, 132.0f,
                            Palette::accent, true);
    title.wrap = false;
    title.outline = true;
    ui.label(gui, "Subtitle", menuText("HOP  ·  TURN  ·  SURVIVE", "ZIPLA  ·  ÇEVİR  ·  DAYAN"),
             {0.0f, 545.0f}, {1000.0f, 60.0f}, 36.0f, Palette::textDim, true)
        .wrap = false;

    // The player's card: name and best score.
    SceneObject& card = ui.panel(gui, "PlayerCard", {0.0f, 385.0f}, {780.0f, 180.0f});
    ui.image(card, "PlayerCardEdge", {0.0f, 0.0f}, {780.0f, 180.0f}, Palette::accentSoft,
             Image::Shape::Frame)
        .ringWidth = 3.0f;
    // WhenStart names a first player; later starts show the stored name from the scene.
    Label& name = ui.label(card, "usernameTxt", read(store, kUserName), {0.0f, 35.0f},
                           {740.0f, 80.0f}, 54.0f, Palette::text, true);
    name.wrap = false;
    name.ellipsis = true;
    controller.usernameTxt = &name;
    Label& best =
        ui.label(card, "GetScore", "", {0.0f, -45.0f}, {740.0f, 64.0f}, 40.0f, Palette::gold, true);
    best.wrap = false;
    best.object().add<GetScore>();

    return name;
}

// Play is the big one: it fades the menu, turns the camera home and starts the run; the others
// fade to their scenes, and QUIT ends the game where there is an end.
void buildMenuButtons(UiKit& ui, const MenuLayers& layers, SceneObject& rotor, bool quitButton) {
    SceneObject& gui = *layers.gui;
    Button& play =
        ui.button(gui, names::kPlay, menuText("PLAY", "OYNA"), {0.0f, -330.0f}, {660.0f, 180.0f});
    auto& clickPlay = play.object().add<ClickPlay>();
    clickPlay.camRotor = &rotor;
    clickPlay.panel = layers.leaveCover;
    clickPlay.guiGroup = layers.guiGroup;
    clickPlay.fadeGroup = layers.leaveGroup;
    play.onClick([&clickPlay] { clickPlay.FadeSt(); });
    play.normalColor = Color::rgba8(0, 150, 180, 240);
    play.cornerRadius = 48.0f;
    if (Label* caption = UiKit::captionOf(play)) {
        caption->fontSize = 76.0f;
    }
    // Today's course, the same for everyone, over the play button.
    ui.button(gui, names::kPlayDaily, menuText("TODAY'S RUN", "GÜNÜN PARKURU"), {0.0f, -175.0f},
              {480.0f, 96.0f}, [&clickPlay] { clickPlay.DailySt(); });
    sceneChangeButton(ui, layers, names::kGoMarket, menuText("MARKET", "MAĞAZA"),
                      {-245.0f, -530.0f}, kWideButton, SceneId::Market);
    sceneChangeButton(ui, layers, names::kGoShop, menuText("UPGRADES", "GELİŞTİR"),
                      {245.0f, -530.0f}, kWideButton, SceneId::UpgradeShop);
    sceneChangeButton(ui, layers, names::kGoLeaderboard, menuText("LEADERBOARD", "SKOR TABLOSU"),
                      {-245.0f, -680.0f}, kWideButton, SceneId::Leaderboard);
    Button& quit =
        ui.button(gui, "exitGame", menuText("QUIT", "ÇIKIŞ"), {0.0f, -835.0f}, {320.0f, 100.0f});
    auto& exit = quit.object().add<ExitScript>();
    quit.onClick([&exit] { exit.exitGame(); });
    quit.borderColor = Palette::warning;
    quit.object().setActive(quitButton);
}

}  // namespace

UiKit::Text menuText(const char* english, const char* turkish) {
    return {english, turkish};
}

void buildMenuBackdrop(Scene& scene, const GameAssets& assets) {
    SceneObject& sun = scene.create("Directional Light");
    sun.setRotation(eulerDegrees(45.0f, -35.0f, 0.0f));
    auto& light = sun.add<Light>();
    light.ambient = Color{0.2f, 0.2f, 0.32f, 1.0f};

    // Platforms floating far behind the stage, each turned its own way, so the dark has depth.
    const int skin = equipped(scene.game().store(), kCurrentPlatform);
    const struct {
        Vec3 position;
        Vec3 euler;  // degrees
    } drift[] = {
        {{-5.5f, 2.8f, 14.0f}, {-70.0f, 25.0f, 10.0f}},
        {{6.0f, 1.5f, 17.0f}, {-100.0f, -30.0f, 0.0f}},
        {{-3.5f, -3.0f, 11.0f}, {-80.0f, 60.0f, 0.0f}},
        {{4.5f, -2.6f, 12.5f}, {-95.0f, -50.0f, 15.0f}},
        {{0.0f, 4.8f, 22.0f}, {-60.0f, 0.0f, 0.0f}},
        {{-8.0f, -0.5f, 24.0f}, {-90.0f, 80.0f, 0.0f}},
        {{9.0f, 4.0f, 26.0f}, {-75.0f, -70.0f, 20.0f}},
    };
    int n = 0;
    for (const auto& d : drift) {
        SceneObject& p = scene.create("Drift" + std::to_string(++n));
        p.setPose(d.position, eulerDegrees(d.euler));
        p.add<MeshRenderer>(assets.platformMesh(skin), assets.platformMaterial(skin));
    }
}

void menuMusic(Scene& scene, const GameAssets& assets) {
    scene.create("SceneMusic").add<SceneMusic>().loop = assets.sound(GameAssets::Sound::MenuMusic);
}

MenuLayers buildMenuLayers(UiKit& ui, const char* guiName) {
    SceneObject& canvas = ui.canvas();
    SceneObject& gui = ui.holder(canvas, guiName, {0.0f, 0.0f});
    auto& guiGroup = gui.add<PanelGroup>(1.0f, true);

    // The covers draw over everything of the scene, whatever is made after them.
    SceneObject& covers = ui.canvas("CoverCanvas", 10);
    SceneObject& enter = ui.cover(covers, "EnterCover", 1.0f);
    auto& fade = enter.add<FadeOut>();
    fade.panel = &enter;
    fade.cg = enter.get<PanelGroup>();
    fade.bolumSayisi = canvas.scene().index();
    SceneObject& leave = ui.cover(covers, "FadePanel", 0.0f);
    leave.setActive(false);
    return {&canvas, &gui, &guiGroup, &leave, leave.get<PanelGroup>()};
}

Button& sceneChangeButton(UiKit& ui, const MenuLayers& layers, std::string name,
                          const UiKit::Text& caption, Vec2 position, Vec2 size, SceneId target) {
    Button& button = ui.button(*layers.gui, std::move(name), caption, position, size);
    auto& change = button.object().add<MenuTransmission>();
    change.loadLevel = toIndex(target);
    change.panel = layers.leaveCover;
    change.guiGroup = layers.guiGroup;
    change.fadeGroup = layers.leaveGroup;
    button.onClick([&change] { change.Click(); });
    return button;
}

void buildMainMenuScene(Scene& scene, const GameAssets& assets) {
    Game& game = scene.game();
    // The sky the player chose in the settings, as the run and the shops show it.
    game.render().setSky(&assets.sky(read(game.store(), kCurrentSkybox)));
    buildStage(scene, assets);
    buildMenuBackdrop(scene, assets);
    menuMusic(scene, assets);

    UiKit ui(scene, assets);
    const MenuLayers layers = buildMenuLayers(ui, "MenuGUI");
    SceneObject& gui = *layers.gui;

    // The menu controller's creation step runs before those of the name entry, the best-score
    // label and the settings screen: it makes the first name and applies the stored graphics.
    SceneObject& controllerObject = scene.create(names::kBoard);
    auto& controller = controllerObject.add<WhenStart>();
    buildBalance(ui, gui);
    Label& name = buildTitleAndCard(ui, gui, game.store(), controller);

    SceneObject& rotor = *scene.find(names::kCamRotor);
    // Dragging over the menu turns the camera about the ball (not while the settings are open).
    // Its step runs before the play button's, whose hold on the orbit after a tap must win.
    gui.add<ExamineBall>().camRotator = &rotor;
    buildMenuButtons(ui, layers, rotor, game.config().quitButton);

    // The settings screen stands over the menu; the controls below hide while it is open.
    ui.button(gui, names::kOpenSettings, menuText("SETTINGS", "AYARLAR"), {245.0f, -680.0f},
              kWideButton, [&scene, &gui, &rotor] {
                  if (SceneObject* s = scene.find(names::kSettingsScreen)) {
                      s->setActive(true);
                      gui.setActive(false);
                      // The drag that may have held the orbit stops with the menu beneath.
                      rotor.get<RotCam>()->setEnabled(true);
                  }
              });
    buildSettingsScreen(scene, ui, *layers.canvas, assets, gui, name);
    // A page has no end of its own (the browser closes the tab): no question, no quitting.
    if (game.config().quitButton) {
        buildQuitQuestion(ui, *layers.canvas, gui, *layers.leaveCover);
    }
}

}  // namespace ch
