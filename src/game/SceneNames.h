#pragma once
// The names of the scene objects that code finds by name: the behaviours that look each other
// up, the app's drivers (the bot, the tour, the scenario runner) and the tests. The scene
// builders (src/content) name these objects with the same constants, so a rename is one edit
// here, and SceneNames_test builds every scene and finds every name listed for it.

namespace ch::names {

// Every scene.
inline constexpr const char* kEntryCover = "FadeOut";  ///< the cover that fades in a scene

// The main menu.
inline constexpr const char* kCamRotor = "CamRotator";  ///< the menu's and the market's camera
inline constexpr const char* kPlay = "FadeSt";          ///< the play button
inline constexpr const char* kGoMarket = "goMarket";
inline constexpr const char* kGoShop = "goShop";
inline constexpr const char* kGoLeaderboard = "goLeaderboard";
inline constexpr const char* kBoard = "WhenStart";  ///< the leaderboard's controller

// The run.
inline constexpr const char* kBall = "Balls";              ///< the ball and its controller
inline constexpr const char* kColumn = "PlatformRotator";  ///< the column and its control
inline constexpr const char* kCourse = "CreatePlatform";   ///< the course generator
inline constexpr const char* kRespawnPlatform = "respawnPlatform";
inline constexpr const char* kLoseZone = "LoseZone";  ///< the loss's trigger volume
inline constexpr const char* kLoseCore = "LoseCore";  ///< where a lost ball comes to rest
inline constexpr const char* kWatchAd = "WatchAd";    ///< the offer's watch button
inline constexpr const char* kOfferCard = "watchAdPanel";
inline constexpr const char* kSkip = "skipFinal1";  ///< the offer's skip button
inline constexpr const char* kPlayAgain = "playAgain";

// The shops and the leaderboard.
inline constexpr const char* kBackToMenu = "backToMenu";
inline constexpr const char* kGoMenu = "goMenu";
inline constexpr const char* kTutorialCard = "SkipTutorial";
inline constexpr const char* kTutorialButton = "skipTutorial";

}  // namespace ch::names
