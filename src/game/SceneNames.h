#pragma once
// The names of the scene objects that code finds by name: the behaviours that look each other
// up, the app's drivers (the bot, the tour, the scenario runner) and the tests. The scene
// builders (src/content) name these objects with the same constants, so a rename is one edit
// here; SceneNames_test builds every scene and finds every name listed for it below.

#include <array>
#include <span>

namespace ch::names {

// The main menu.
inline constexpr const char* kCamRotor = "CamRotator";  ///< the camera's rotor; also the market's
inline constexpr const char* kPlay = "FadeSt";          ///< the play button
inline constexpr const char* kPlayDaily = "playDaily";  ///< the play button of today's course
inline constexpr const char* kGoMarket = "goMarket";
inline constexpr const char* kGoShop = "goShop";
inline constexpr const char* kGoLeaderboard = "goLeaderboard";
inline constexpr const char* kBoard =
    "WhenStart";  ///< the leaderboard's controller; also the run's
inline constexpr const char* kOpenSettings = "openSettings";
inline constexpr const char* kSettingsScreen = "SettingsScreen";
inline constexpr const char* kCloseSettings = "closeSettings";
inline constexpr const char* kQuitQuestion = "QuitQuestion";
inline constexpr const char* kUserNameEntry = "inp";
inline constexpr const char* kSetUserName = "setUserName";
inline constexpr const char* kBalance = "GetMoneyTxt";  ///< the crystal balance; also the shops'

// The run.
inline constexpr const char* kBall = "Balls";              ///< the ball and its controller
inline constexpr const char* kColumn = "PlatformRotator";  ///< the column and its control
inline constexpr const char* kCourse = "CreatePlatform";   ///< the course generator
inline constexpr const char* kTarget = "hedef";            ///< the marker each hop aims at
inline constexpr const char* kRespawnPlatform = "respawnPlatform";
inline constexpr const char* kLoseZone = "LoseZone";  ///< the loss's trigger volume
inline constexpr const char* kLoseCore = "LoseCore";  ///< where a lost ball comes to rest
inline constexpr const char* kWatchAd = "WatchAd";    ///< the watch button; also the market's
inline constexpr const char* kOfferCard = "watchAdPanel";
inline constexpr const char* kSkip = "skipFinal1";  ///< the offer's skip button
inline constexpr const char* kPlayAgain = "playAgain";
inline constexpr const char* kPause = "pauseRun";
inline constexpr const char* kWatchBest = "watchBest";  ///< the final card's: the player's best run

// The market.
inline constexpr const char* kBuy = "buySystem";
inline constexpr const char* kBallTab = "ballClick";
inline constexpr const char* kTrailTab = "trailClick";
inline constexpr const char* kPlatformTab = "platformsClick";
/// The item buttons of each tab are these stems followed by the slot, 1 to 5.
inline constexpr const char* kSelectBall = "selectBall";
inline constexpr const char* kSelectTrail = "selectTrails";
inline constexpr const char* kSelectPlatform = "selectPlatforms";

// The upgrade shop.
inline constexpr const char* kJetpackUpgrade = "JetpackUpgrade";
inline constexpr const char* kDoubleJumpUpgrade = "DoubleJumpUpgrade";
inline constexpr const char* kX2SpeedUpgrade = "x2SpeedUpgrade";

// The shops' chrome and the leaderboard.
inline constexpr const char* kBackToMenu = "backToMenu";  ///< the shops' way back
inline constexpr const char* kGoMenu = "goMenu";          ///< the leaderboard's way back
/// The boards' tabs (the leaderboard and the run's loss card), and the player's place line.
inline constexpr const char* kAllTimeTab = "allTimeTab";
inline constexpr const char* kDailyTab = "dailyTab";
inline constexpr const char* kRank = "rankTxt";
inline constexpr const char* kEntryCover = "FadeOut";  ///< the shops' entry cover
inline constexpr const char* kTutorialCard = "SkipTutorial";
inline constexpr const char* kTutorialButton = "skipTutorial";
/// The leaderboard's rows, best first; the run's top five are the first five.
inline constexpr std::array<const char*, 10> kBoardRows{
    "birinci", "ikinci",  "ucuncu",    "dorduncu",  "besinci",
    "altinci", "yedinci", "sekizinci", "dokuzuncu", "onuncu"};

/// The names each scene holds, by scene index (0 main menu, 1 run, 2 market, 3 leaderboard,
/// 4 upgrade shop).
inline constexpr std::array kMainMenuNames{
    kCamRotor,      kPlay,         kGoMarket,       kGoShop,        kGoLeaderboard,
    kBoard,         kOpenSettings, kSettingsScreen, kCloseSettings, kQuitQuestion,
    kUserNameEntry, kSetUserName,  kBalance,        kPlayDaily};
inline constexpr std::array kRunNames{
    kBall,      kColumn, kCourse,    kTarget, kRespawnPlatform, kLoseZone,  kLoseCore,   kWatchAd,
    kOfferCard, kSkip,   kPlayAgain, kPause,  kBoard,           kWatchBest, kAllTimeTab, kDailyTab};
inline constexpr std::array kMarketNames{
    kCamRotor,   kBuy,        kBallTab,      kTrailTab,       kPlatformTab, kWatchAd,
    kBackToMenu, kEntryCover, kTutorialCard, kTutorialButton, kBalance};
inline constexpr std::array kLeaderboardNames{kGoMenu, kBoard, kAllTimeTab, kDailyTab, kRank};
inline constexpr std::array kUpgradeShopNames{
    kJetpackUpgrade, kDoubleJumpUpgrade, kX2SpeedUpgrade, kBackToMenu,
    kEntryCover,     kTutorialCard,      kTutorialButton, kBalance};

inline constexpr std::array<std::span<const char* const>, 5> kSceneNames{
    kMainMenuNames, kRunNames, kMarketNames, kLeaderboardNames, kUpgradeShopNames};

}  // namespace ch::names
