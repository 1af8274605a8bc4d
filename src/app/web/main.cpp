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

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/GameApp.h"
#include "app/Options.h"
#include "app/ScenarioRunner.h"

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

bool allowedFromLink(const std::string& word) {
    return word.rfind("--", 0) != 0 ||
           std::find(kLinkFlags.begin(), kLinkFlags.end(), word) != kLinkFlags.end();
}
}  // namespace

// What the page's tests and benchmark read of the game: the scenario runner's snapshot of the
// named objects (a JSON list of names), the install's secret left out as there. The text lives
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ch_web_snapshot(const char* names) {
    static std::string shot;
    const auto list = nlohmann::json::parse(names, nullptr, false);
    if (!app || !list.is_array()) {
        shot = "null";
        return shot.c_str();
    }
    std::vector<std::string> wanted;
    for (const auto& name : list) {
        if (name.is_string()) {
            wanted.push_back(name.get<std::string>());
        }
    }
    std::ostream nowhere(nullptr);
    shot = ch::ScenarioRunner(app->engine(), nowhere).snapshot(wanted);
    return shot.c_str();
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
