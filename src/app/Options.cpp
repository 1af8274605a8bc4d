#include "app/Options.h"

#include <charconv>
#include <functional>
#include <map>

namespace ch {

namespace {
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

std::string usageText() {
    return R"(usage: columnhop [options]
  --headless             run without a window, at a fixed 1/60 s per frame
  --frames N             stop after N frames
  --scene N              start in scene N (0 menu, 1 run, 2 market, 3 leaderboard, 4 shop)
  --store PATH           the save file (default: $XDG_DATA_HOME/columnhop/store.db)
  --seed N               seed of the random generator
  --lang CODE            display language (tr, en, ...); default: the system's
  --scenario FILE        run a JSON-lines scenario and print snapshots
  --autoplay             let the bot play
  --runs N               runs the bot plays (default 1)
  --mistakes P           chance 0..1 that the bot misses a hop
  --ads skip|wait|watch  what the bot does at the end-of-run offer (default skip)
  --stats                print figures: time to the first drawn frame, each scene change,
                         memory after each of the bot's runs
  --state-hash           at the end, print a hash of the game's state (frame, scene, time
                         scale, store, every object's pose): equal hashes, equal games
  --crystals N           with --autoplay: once the balance and the run's crystals reach N,
                         the bot misses on purpose and the run ends
  --tour                 with --autoplay: after the runs, visit the market (buy an item),
                         the upgrade shop (buy a level) and the leaderboard
  --shots DIR            with --tour in a window: write a PNG of each scene into DIR
  --fixed-step           in a window, every frame advances 1/60 s and nothing waits for the
                         display (for recorded sessions and tests)
  --varied-frames        with --headless: each frame lasts a time drawn from the seed between
                         1/500 s and 1/10 s, and the bot's strokes vary in length (a player's
                         uneven frames and drags, the same in every build)
  --landings N           with --autoplay: play as many runs as it takes for N landings in
                         all, then print the most platforms alive at once and the peak memory
  --ad-outcome watch|close|fail
                         how rewarded videos end when nobody presses anything
  --screenshot FILE      write the frame after --frames N as PNG
  --score-server URL     score server endpoint (…/LeaderBoard.php)
  --no-mouse-touch       the mouse does not act as a finger
  --show-fps             draw a frames-per-second counter
  --size WxH             window size in pixels (default 540x960)
  --log                  echo the diagnostic log to standard error
  --replay FILE          play a recorded run (in the window, or with --headless as fast as it
                         goes) with input off, and print its score and state hash
  --verify-replay FILE   play a recorded run headless as the score server does and print one
                         JSON line: the refusal, or its score, state hash, times and frames
                         (repeat it for more files)
  --save-replays DIR     write each finished run's replay into DIR (run-1.chreplay, ...)
  --version-stamp        print the simulation's stamp (which build may judge a replay)
  --help                 this text
)";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    using Handler = std::function<bool(const std::string&)>;
    const std::map<std::string, Handler> withValue = {
        {"--frames",
         [&](const std::string& v) {
             long n = 0;
             if (!parseNumber(v, n) || n < 0) {
                 return false;
             }
             o.frames = n;
             return true;
         }},
        {"--scene",
         [&](const std::string& v) {
             return parseNumber(v, o.scene) && o.scene >= 0 && o.scene <= 4;
         }},
        {"--store",
         [&](const std::string& v) {
             o.storePath = v;
             return !v.empty();
         }},
        {"--seed",
         [&](const std::string& v) {
             o.seedGiven = true;
             return parseNumber(v, o.seed);
         }},
        {"--lang",
         [&](const std::string& v) {
             o.language = v;
             return !v.empty();
         }},
        {"--scenario",
         [&](const std::string& v) {
             o.scenarioPath = v;
             return !v.empty();
         }},
        {"--runs", [&](const std::string& v) { return parseNumber(v, o.runs) && o.runs >= 1; }},
        {"--mistakes",
         [&](const std::string& v) {
             try {
                 std::size_t used = 0;
                 o.mistakes = std::stod(v, &used);
                 return used == v.size() && o.mistakes >= 0.0 && o.mistakes <= 1.0;
             } catch (...) {
                 return false;
             }
         }},
        {"--landings",
         [&](const std::string& v) { return parseNumber(v, o.landings) && o.landings >= 1; }},
        {"--ads",
         [&](const std::string& v) {
             o.botAds = v;
             return v == "skip" || v == "wait" || v == "watch";
         }},
        {"--ad-outcome",
         [&](const std::string& v) {
             o.adOutcome = v;
             return v == "watch" || v == "close" || v == "fail";
         }},
        {"--crystals",
         [&](const std::string& v) { return parseNumber(v, o.crystalGoal) && o.crystalGoal >= 1; }},
        {"--shots",
         [&](const std::string& v) {
             o.shotsDir = v;
             return !v.empty();
         }},
        {"--screenshot",
         [&](const std::string& v) {
             o.screenshotPath = v;
             return !v.empty();
         }},
        {"--score-server",
         [&](const std::string& v) {
             o.scoreServer = v;
             return v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
         }},
        {"--replay",
         [&](const std::string& v) {
             o.replayPath = v;
             return !v.empty();
         }},
        {"--verify-replay",
         [&](const std::string& v) {
             o.verifyPaths.push_back(v);
             return !v.empty();
         }},
        {"--save-replays",
         [&](const std::string& v) {
             o.saveReplaysDir = v;
             return !v.empty();
         }},
        {"--size",
         [&](const std::string& v) {
             const auto x = v.find('x');
             return x != std::string::npos && parseNumber(v.substr(0, x), o.width) &&
                    parseNumber(v.substr(x + 1), o.height) && o.width >= 90 && o.height >= 160;
         }},
    };
    const std::map<std::string, std::function<void()>> flags = {
        {"--headless", [&] { o.headless = true; }},
        {"--autoplay", [&] { o.autoplay = true; }},
        {"--tour", [&] { o.tour = true; }},
        {"--stats", [&] { o.stats = true; }},
        {"--state-hash", [&] { o.stateHash = true; }},
        {"--fixed-step", [&] { o.fixedStep = true; }},
        {"--varied-frames", [&] { o.variedFrames = true; }},
        {"--no-mouse-touch", [&] { o.mouseTouch = false; }},
        {"--show-fps", [&] { o.showFps = true; }},
        {"--log", [&] { o.echoLog = true; }},
        {"--help", [&] { o.help = true; }},
        {"--version-stamp", [&] { o.versionStamp = true; }},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (auto f = flags.find(a); f != flags.end()) {
            f->second();
            continue;
        }
        auto h = withValue.find(a);
        if (h == withValue.end()) {
            error = "unknown option '" + a + "' (try --help)";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = "option " + a + " needs a value (try --help)";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        if (!h->second(v)) {
            error = "bad value '" + v + "' for " + a + " (try --help)";
            return std::nullopt;
        }
    }
    if (o.variedFrames && !o.headless) {
        error = "--varied-frames needs --headless (a window's frames are the display's)";
        return std::nullopt;
    }
    if (!o.replayPath.empty() && (o.autoplay || !o.scenarioPath.empty())) {
        error = "--replay plays a recorded run alone (no --autoplay or --scenario)";
        return std::nullopt;
    }
    if (!o.screenshotPath.empty() && !o.frames) {
        error = "--screenshot needs --frames N (the frame to capture)";
        return std::nullopt;
    }
    return o;
}

}  // namespace ch
