#pragma once

#include <memory>
#include <string>

#include "app/AutoplayBot.h"
#include "app/Options.h"
#include "content/SceneCatalog.h"
#include "engine/Engine.h"
#include "engine/log/EngineLog.h"

namespace ch {

/// The game put together from the command line: the log, the store, the web client, the ad
/// service, the scenes and the engine, and the mode to run them in.
class GameApp {
  public:
    /// Builds everything; on a failure that must stop the program (an unusable store path)
    /// returns nullptr and sets `error` to one clear line.
    static std::unique_ptr<GameApp> create(const Options& options, std::string& error);
    ~GameApp();

    /// Runs the chosen mode; the process exit code.
    int run();

    Engine& engine() { return *engine_; }
    EngineLog& log() { return log_; }
    const SceneCatalog& catalog() const { return *catalog_; }
    const Options& options() const { return options_; }
    /// The bot when --autoplay is on, else nullptr. A frame loop calls its beforeFrame() and
    /// afterFrame() around every engine frame.
    AutoplayBot* bot() { return bot_.get(); }

  private:
    explicit GameApp(Options options);
    int runHeadless();
    int runScenario();
    void startBot();
    void reportBot();

    Options options_;
    EngineLog log_;
    std::unique_ptr<SceneCatalog> catalog_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<AutoplayBot> bot_;
};

}  // namespace ch
