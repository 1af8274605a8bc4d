#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ch {

/// The command line of `columnhop`.
struct Options {
    bool headless = false;
    bool variedFrames = false;   ///< headless frames of random lengths (FrameTimes)
    std::optional<long> frames;  ///< stop after this many frames
    int scene = 0;               ///< start scene
    std::string storePath;       ///< "" -> the data folder's store
    std::uint64_t seed = 0;      ///< 0 -> from the clock
    bool seedGiven = false;
    std::string language;  ///< "" -> the system's
    std::string scenarioPath;
    bool autoplay = false;
    int runs = 1;
    double mistakes = 0.0;  ///< chance the bot misses a hop
    std::string botAds =
        "skip";              ///< what the bot does at the end-of-run offer: skip | wait | watch
    bool tour = false;       ///< with autoplay: after the runs, walk the menus and buy things
    bool stats = false;      ///< print start-up, scene-change and memory figures
    bool stateHash = false;  ///< print a hash of the game's state at the end
    int crystalGoal = 0;     ///< with autoplay: end each run once this many crystals are had
    std::string shotsDir;    ///< with --tour in a window: a PNG of each scene goes here
    bool fixedStep = false;  ///< window frames advance 1/60 s each, at full speed
    long landings = 0;       ///< with autoplay: play until this many landings in all; 0: by runs
    std::string adOutcome;   ///< watch | close | fail ("" -> the default for the mode)
    std::string screenshotPath;
    std::string scoreServer;  ///< endpoint URL; "" -> build setting / environment
    bool mouseTouch = true;
    bool showFps = false;
    bool echoLog = false;
    int width = 540;  ///< window size, pixels
    int height = 960;
    bool help = false;
    std::string replayPath;                ///< play this replay (window, or with --headless)
    std::vector<std::string> verifyPaths;  ///< verify these replays headless, one JSON line each
    std::string saveReplaysDir;            ///< each finished run's replay goes into this folder
    bool versionStamp = false;             ///< print the simulation's stamp and stop
};

/// Parses argv. On a bad flag returns std::nullopt and sets `error` to one clear line.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

/// The text --help prints.
std::string usageText();

}  // namespace ch
