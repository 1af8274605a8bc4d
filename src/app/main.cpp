// columnhop: the game, its headless runner, the autoplay bot and the scenario runner.
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Options.h"

// Rejected options and a failed start both print their reason to stderr and exit with 2. A request
// for help prints to stdout and exits with 0; otherwise the exit code is whatever the app's run
// returns.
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
    auto app = ch::GameApp::create(*options, error);
    if (!app) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        return 2;
    }
    return app->run();
}
