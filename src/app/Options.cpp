/*
 * Turns the command line into an Options value, or into one line of error text. Two tables drive
 * it: one for options that stand alone, one for options that take the next argument as their
 * value, each row pairing a name with the function that stores it. parseOptions looks up each
 * argument in the tables, stops at the first one it cannot take, and checks combinations only
 * after the whole line is read. The usage text is written by hand beside the tables, so a new
 * option needs both a row and a line there.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "platform/SceneId.h"

namespace ch {

namespace {
// The whole text must be the number: "12x" stops before the end and is refused, as are an empty
// text, a leading space or plus sign, and a value too large for T. An unsigned T also refuses a
// minus sign. After a refusal `out` may still have been written, as with the 12 of "12x".
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

std::string usageText() {
    // The raw string keeps its line breaks and indentation as typed, and a closing bracket
    // directly followed by a double quote would end it early.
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

namespace {
// An option that takes a value: it reads the value into the options, false when it does not
// fit.
struct ValueOption {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing. A reader may
    // change the options before it returns false, because parseOptions then drops the whole value.
    bool (*read)(Options& o, const std::string& v);
};
// An option that stands alone.
struct FlagOption {
    const char* name;
    void (*set)(Options& o);
};

// A text that must not be empty, kept in `field`.
template <std::string Options::*field>
bool text(Options& o, const std::string& v) {
    o.*field = v;
    return !v.empty();
}

// One of the given words, kept in `field`.
template <std::string Options::*field>
bool oneOf(Options& o, const std::string& v, std::initializer_list<const char*> words) {
    o.*field = v;
    // The words are compared exactly, so "Skip" is not "skip".
    return std::find(words.begin(), words.end(), v) != words.end();
}

bool readFrames(Options& o, const std::string& v) {
    // Read into a plain long first, because the field is an optional that must stay unset unless
    // the option is given. Zero is accepted and is not the same as no --frames.
    long n = 0;
    if (!parseNumber(v, n) || n < 0) {
        return false;
    }
    o.frames = n;
    return true;
}

bool readMistakes(Options& o, const std::string& v) {
    try {
        std::size_t used = 0;
        o.mistakes = std::stod(v, &used);
        // stod stops at the first character it cannot use, so "0.5x" gives 0.5 with 3 of 4
        // characters used and is refused. A NaN fails both range comparisons.
        return used == v.size() && o.mistakes >= 0.0 && o.mistakes <= 1.0;
    } catch (...) {
        // stod throws when there is no number at all or when it does not fit a double; both become
        // an ordinary bad value.
        return false;
    }
}

bool readSize(Options& o, const std::string& v) {
    const auto x = v.find('x');
    // The split is at the first x: "540x960" gives "540" and "960", while "540x960x2" leaves
    // "960x2", which parseNumber refuses. A missing side is an empty text and is refused too. The
    // search result is tested first because the substrings depend on it.
    return x != std::string::npos && parseNumber(v.substr(0, x), o.width) &&
           parseNumber(v.substr(x + 1), o.height) && o.width >= 90 && o.height >= 160;
}

const ValueOption kValueOptions[] = {
    {"--frames", readFrames},
    {"--scene",
     [](Options& o, const std::string& v) {
         return parseNumber(v, o.scene) && o.scene >= 0 && o.scene < kSceneCount;
     }},
    {"--store", text<&Options::storePath>},
    {"--seed",
     [](Options& o, const std::string& v) {
         // Zero is also the field's default, so this flag is what tells --seed 0 from no --seed.
         o.seedGiven = true;
         return parseNumber(v, o.seed);
     }},
    {"--lang", text<&Options::language>},
    {"--scenario", text<&Options::scenarioPath>},
    {"--runs",
     [](Options& o, const std::string& v) { return parseNumber(v, o.runs) && o.runs >= 1; }},
    {"--mistakes", readMistakes},
    {"--landings",
     [](Options& o, const std::string& v) {
         // Zero is the default and means that the number of runs decides, so it cannot be asked
         // for here.
         return parseNumber(v, o.landings) && o.landings >= 1;
     }},
    {"--ads",
     [](Options& o, const std::string& v) {
         return oneOf<&Options::botAds>(o, v, {"skip", "wait", "watch"});
     }},
    {"--ad-outcome",
     [](Options& o, const std::string& v) {
         return oneOf<&Options::adOutcome>(o, v, {"watch", "close", "fail"});
     }},
    {"--crystals",
     [](Options& o, const std::string& v) {
         return parseNumber(v, o.crystalGoal) && o.crystalGoal >= 1;
     }},
    {"--shots", text<&Options::shotsDir>},
    {"--screenshot", text<&Options::screenshotPath>},
    {"--score-server",
     [](Options& o, const std::string& v) {
         o.scoreServer = v;
         // Only the scheme at the start is checked, in lower case; the rest of the address is
         // taken as given.
         return v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
     }},
    {"--replay", text<&Options::replayPath>},
    {"--verify-replay",
     [](Options& o, const std::string& v) {
         // Each use adds a file, whereas repeating another value option replaces the earlier
         // value.
         o.verifyPaths.push_back(v);
         return !v.empty();
     }},
    {"--save-replays", text<&Options::saveReplaysDir>},
    {"--size", readSize},
};

// These rows take no value, so the argument after one is read as an option of its own.
// --no-mouse-touch is the one that switches a default off.
const FlagOption kFlagOptions[] = {
    {"--headless", [](Options& o) { o.headless = true; }},
    {"--autoplay", [](Options& o) { o.autoplay = true; }},
    {"--tour", [](Options& o) { o.tour = true; }},
    {"--stats", [](Options& o) { o.stats = true; }},
    {"--state-hash", [](Options& o) { o.stateHash = true; }},
    {"--fixed-step", [](Options& o) { o.fixedStep = true; }},
    {"--no-mouse-touch", [](Options& o) { o.mouseTouch = false; }},
    {"--show-fps", [](Options& o) { o.showFps = true; }},
    {"--log", [](Options& o) { o.echoLog = true; }},
    {"--help", [](Options& o) { o.help = true; }},
    {"--varied-frames", [](Options& o) { o.variedFrames = true; }},
    {"--version-stamp", [](Options& o) { o.versionStamp = true; }},
};

// Taking the table as an array reference lets one search serve both row types. Names must match in
// full, so "--frames=10" finds no row.
template <class Row, std::size_t N>
const Row* rowNamed(const Row (&rows)[N], const std::string& name) {
    for (const Row& row : rows) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}
}  // namespace

// The arguments must not include the program's name, which would be refused as an unknown option.
// `error` is written only when std::nullopt is returned. --help does not end the parsing, so a bad
// argument after it is still an error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (const FlagOption* flag = rowNamed(kFlagOptions, a)) {
            flag->set(o);
            continue;
        }
        const ValueOption* option = rowNamed(kValueOptions, a);
        if (option == nullptr) {
            error = "unknown option '" + a + "' (try --help)";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = "option " + a + " needs a value (try --help)";
            return std::nullopt;
        }
        // Moving the index here makes the loop step over the value: in "--frames 10 --log" the 10
        // is taken at index 1 and the loop goes on at 2. The value is not looked up as an option,
        // so it may begin with dashes.
        const std::string& v = args[++i];
        if (!option->read(o, v)) {
            error = "bad value '" + v + "' for " + a + " (try --help)";
            return std::nullopt;
        }
    }
    // Combinations are checked after the loop so that the order of the options does not matter:
    // --headless may come after --varied-frames.
    if (o.variedFrames && !o.headless) {
        error = "--varied-frames needs --headless (a window's frames are the display's)";
        return std::nullopt;
    }
    if (!o.replayPath.empty() && (o.autoplay || !o.scenarioPath.empty())) {
        error = "--replay plays a recorded run alone (no --autoplay or --scenario)";
        return std::nullopt;
    }
    // This asks whether --frames was given, not whether its number is above zero, so --frames 0
    // passes.
    if (!o.screenshotPath.empty() && !o.frames) {
        error = "--screenshot needs --frames N (the frame to capture)";
        return std::nullopt;
    }
    return o;
}

}  // namespace ch
