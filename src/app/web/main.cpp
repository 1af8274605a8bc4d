// columnhop in the page: the same game as the desktop's window mode, its frames on the browser's
// animation frames. The page hands over the words of its address's query as the command line
// (?autoplay&seed=7 -> --autoplay --seed 7), for demos and tests.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sstream>

#include "app/GameApp.h"
#include "app/Options.h"
#include "app/QualityProbe.h"
#include "app/ScenarioRunner.h"
#include "app/web/PageSignals.h"
#include "game/progression/StoreKeys.h"

namespace {
// What a link may set. Anyone can send a link: the score server (where the install's secret
// goes), the store's path and files written on the player's machine are not a link's to choose.
constexpr std::array<std::string_view, 15> kLinkFlags{
    "--autoplay", "--runs",       "--seed",     "--fixed-step", "--lang",
    "--show-fps", "--stats",      "--ads",      "--frames",     "--tour",
    "--mistakes", "--ad-outcome", "--landings", "--crystals",   "--log"};

// The game outlives main(): main returns to the browser, which then calls the frames for as
// long as the page is open. Nothing else holds it.
std::unique_ptr<ch::GameApp> app;
std::unique_ptr<ch::QualityProbe> probe;
std::unique_ptr<ch::PageSignals> signals;

// Nobody has chosen the graphics on this browser yet: the first seconds of play pick them.
// A session whose frames are not real time (the bot's fixed steps) measures nothing.
bool graphicsUnchosen(const ch::Options& options, ch::Store& store) {
    if (options.fixedStep) {
        return false;
    }
    for (const auto& entry : store.entries()) {
        if (entry.key == ch::kGraphicS.name) {
            return false;
        }
    }
    return true;
}

bool allowedFromLink(const std::string& word) {
    return word.rfind("--", 0) != 0 ||
           std::find(kLinkFlags.begin(), kLinkFlags.end(), word) != kLinkFlags.end();
}
}  // namespace

// The page's tests and benchmark talk to the running game in the scenario runner's lines
// ({"snapshot":[...]}, {"set":...}, {"load":N}, {"press":"NAME"}...; see ScenarioRunner.h), as
// the desktop's tests do on the command line. Gives what the runner printed, or "error: ..."
// for a bad line. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ch_web_scenario(const char* lines) {
    static std::string out;
    if (!app) {
        out = "error: the game has not started";
        return out.c_str();
    }
    std::istringstream in(lines);
    std::ostringstream printed;
    std::string error;
    if (!ch::ScenarioRunner(app->engine(), printed).run(in, error)) {
        out = "error: " + error;
    } else {
        out = printed.str();
    }
    return out.c_str();
}

// The page's whole fonts, in `folder` of the file system, once its first frame is shown: the
// game starts on the characters of its own texts (cmake/WebPage.cmake).
extern "C" EMSCRIPTEN_KEEPALIVE void ch_web_fonts(const char* folder) {
    if (app) {
        app->openFullerFonts(folder);
    }
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& word : args) {
        if (!allowedFromLink(word)) {
            std::fprintf(stderr, "columnhop: %s cannot be set from the page's address\n",
                         word.c_str());
            return 2;
        }
    }
    std::string error;
    const auto options = ch::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        return 2;
    }
    app = ch::GameApp::create(*options, error);
    if (!app) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        return 2;
    }
    ch::Engine& engine = app->engine();
    signals = std::make_unique<ch::PageSignals>(engine);
    engine.addOverlay(*signals);
    if (graphicsUnchosen(*options, engine.store())) {
        // The page keeps the pixel cap (the store holds the rest) and redraws at the new size.
        probe = std::make_unique<ch::QualityProbe>(
            engine.store(), engine.renderSettings(), 60.0f,
            [](float cap) { EM_ASM({ Module.chSetPixelCap($0); }, cap); });
        engine.addOverlay(*probe);
    }
    app->run([](int code) {
        std::printf("columnhop: finished (exit code %d)\n", code);
        std::fflush(stdout);
        EM_ASM(
            {
                if (Module.onGameFinished)
                    Module.onGameFinished($0);
            },
            code);
    });
    return 0;
}
