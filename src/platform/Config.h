#pragma once

#include <string>

namespace ch {

/// Settings of the build, overridable by flags and the environment.
struct Config {
    /// Endpoint of the score server, path included (…/LeaderBoard.php). Empty: the game runs
    /// its own score server on 127.0.0.1.
    std::string scoreServerUrl;
    /// The rewarded ad unit identifier.
    std::string adUnitId;
    /// The hidden user-name code that gives the one-time crystal gift.
    std::string giftCode;
    /// Whether the game offers its own way out (the main menu's Quit); a page has none, the
    /// browser closes its tab.
    bool quitButton = true;
};

}  // namespace ch
