#pragma once

#include <memory>
#include <string>

#include "app/Options.h"
#include "content/SceneCatalog.h"
#include "engine/Engine.h"
#include "engine/log/EngineLog.h"

namespace ch {

class EffectsRelay;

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

  private:
    explicit GameApp(Options options);
    int runHeadless();
    int runScenario();
    int runWindow();

    Options options_;
    EngineLog log_;
    std::unique_ptr<SceneCatalog> catalog_;
    std::unique_ptr<Engine> engine_;
    EffectsRelay* effects_ = nullptr;  // owned by the engine; window mode only
};

}  // namespace ch
