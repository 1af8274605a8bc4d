// columnhop: the game, its headless runner, the autoplay bot, the scenario runner and the
// replay tools.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Options.h"
#include "app/ReplayCommands.h"
#include "replay/SimulationStamp.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = ch::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(ch::usageText().c_str(), stdout);
        return 0;
    }
    if (options->versionStamp) {
        std::printf("%s\n", ch::stampText(ch::simulationStamp()).c_str());
        return 0;
    }
    // The replay tools need no session: no store, no score server, no window.
    if (!options->verifyPaths.empty()) {
        return ch::ReplayCommands::verify(*options, std::cout);
    }
    if (!options->replayPath.empty() && options->headless) {
        return ch::ReplayCommands::playHeadless(*options, std::cout);
    }
    auto app = ch::GameApp::create(*options, error);
    if (!app) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        return 2;
    }
    return app->run();
}
