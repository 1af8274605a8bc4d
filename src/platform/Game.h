#pragma once

#include <functional>
#include <vector>

#include "platform/Config.h"
#include "platform/Language.h"
#include "platform/PauseSetting.h"

namespace ch {

class Time;
class Input;
class Store;
class Log;
class Random;
class RenderSettings;
struct PhysicsSettings;
class HttpClient;
class RewardedAds;
class AudioOut;
class EffectsOut;
class Haptics;
class SecureRandom;
class RunRecords;
class Scene;

/// Everything of the engine a behaviour reaches: the services, the loaded scene and scene
/// changes. Implemented by the engine; one per running game.
class Game {
  public:
    virtual ~Game() = default;

    virtual Time& time() = 0;
    virtual const Input& input() const = 0;
    virtual Store& store() = 0;
    virtual Log& log() = 0;
    virtual Random& random() = 0;
    /// The display language: the player's choice in the settings, else the system's.
    virtual SystemLanguage language() const = 0;
    /// Shows the game in `language` from now on (English or Turkish): what is drawn and the
    /// labels that follow the language take it after this frame.
    virtual void setLanguage(SystemLanguage language) = 0;
    virtual RenderSettings& render() = 0;
    virtual PhysicsSettings& physics() = 0;
    virtual HttpClient& http() = 0;
    virtual RewardedAds& ads() = 0;
    virtual AudioOut& audio() = 0;
    virtual EffectsOut& effects() = 0;
    /// The device's vibration pulses (nothing where it has no motor).
    virtual Haptics& haptics() = 0;
    /// The system's strong random source, for secrets (never for game play).
    virtual SecureRandom& secureRandom() = 0;
    virtual const Config& config() const = 0;
    /// The recorded runs: the one being played (for the score server) and ones to watch.
    virtual RunRecords& records() = 0;

    /// The loaded scene and its index (0 main menu, 1 run, 2 market, 3 leaderboard, 4 shop).
    virtual Scene& scene() = 0;
    virtual int sceneIndex() const = 0;
    /// Asks for scene `index` at the end of this frame; repeated asks before then collapse into
    /// the last one.
    virtual void loadScene(int index) = 0;
    /// Ends the application after this frame.
    virtual void quit() = 0;

    /// The pause screen: holds the whole game (no game time, physics, steps or tasks) until the
    /// player resumes, which counts 3-2-1 before a live game goes on.
    virtual void pause() = 0;
    /// Whether the loaded scene's play is live now (a run under way): the window's holds (hidden,
    /// without the focus) pause it, and going on from a pause counts 3-2-1 first. When it is not,
    /// a hold changes nothing and RESUME goes on at once. Off again at every scene change.
    virtual void setRunLive(bool on) = 0;
    /// MENU on the pause screen: what leaving the scene from there does (none: no MENU). The
    /// action runs while the game is held; a scene change it asks for happens at the end of that
    /// frame, before any more of the game runs. Cleared at every scene change.
    virtual void setPauseMenu(std::function<void()> leave) = 0;
    /// SETTINGS on the pause screen: the rows of its settings page (none: no SETTINGS). A row's
    /// change runs while the game is held. Cleared at every scene change.
    virtual void setPauseSettings(std::vector<PauseSetting> rows) = 0;
};

}  // namespace ch
