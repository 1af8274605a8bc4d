#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Random.h"

namespace ch {

class Engine;
class RunView;
class SceneObject;

/// A player made of code. It plays through the same input a finger gives (pointer events in
/// canvas units) and the same button presses a finger makes: it taps to start, drags the column
/// so that the platform of the next hop is on top before the ball comes down, and answers the
/// end-of-run offer. From the menu it presses the play button when there is one.
///
/// Drive it around every engine frame: beforeFrame() gives the frame's input, afterFrame()
/// keeps the counts. Each finished run is reported as one line:
///   run K: score S, crystals C, landings L, frames F
class AutoplayBot {
  public:
    enum class AdChoice { Skip, Wait, Watch };

    struct Settings {
        int runs = 1;           ///< runs to play before finished()
        double mistakes = 0.0;  ///< chance 0..1 of missing a hop on purpose
        AdChoice ads = AdChoice::Skip;
        std::uint64_t seed = 1;  ///< the bot's own dice (the game's random stays untouched)
        long landingLimit = 0;   ///< finished() after this many landings in all; 0: no limit
        /// Once the balance plus the run's crystals reach this, every hop misses so the run
        /// ends; 0: no goal.
        int crystalGoal = 0;
        /// Each move of a stroke goes a random part (a quarter to all) of the furthest a frame
        /// may take it, so the drags come in every length rather than in whole steps.
        bool variedStrokes = false;
    };

    struct RunRecord {
        int number = 0;
        float score = 0.0f;
        std::int32_t crystals = 0;
        long landings = 0;
        long frames = 0;  ///< frames the run scene ran for this run
        bool finished = false;
    };

    AutoplayBot(Engine& engine, Settings settings, std::ostream& out);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    /// Looks at the scene and gives this frame's input. Call before Engine::frame.
    void beforeFrame();
    /// Keeps the counts of the frame just run. Call after Engine::frame.
    void afterFrame();

    /// All runs played, or the landing limit reached.
    bool finished() const;
    /// Reports the run in progress, if any, as unfinished (at the end of a capped session).
    void reportUnfinished();

    void setMistakes(double chance) { settings_.mistakes = chance; }
    const std::vector<RunRecord>& runs() const { return runs_; }
    long totalLandings() const { return totalLandings_; }
    /// The most platforms the course held at once in any run.
    std::size_t mostLivePlatforms() const { return mostLivePlatforms_; }

    /// One line per run, as printed.
    static std::string describe(const RunRecord& run);

  private:
    enum class Finger { Up, Down };

    void sceneStarted(int index);
    void finishRun();
    void playMenu();
    void playRun(const RunView& run);
    void steer(const RunView& run);
    void answerOffer(const RunView& run);
    /// Degrees the column still has to turn (counterclockwise seen from behind) to bring the
    /// chosen side of the next hop's platform to the top, or NaN when there is none.
    float turnNeeded(const RunView& run, bool miss) const;
    void press(const std::string& name);
    void fingerDown(Vec2 at);
    void fingerMove(Vec2 to);
    void fingerUp();
    std::size_t livePlatforms() const;

    Engine& engine_;
    Settings settings_;
    std::ostream& out_;
    std::mt19937_64 dice_;
    Random strokeDice_;  // the strokes' own draws, so the fixed sessions' misses stay as they are
    std::function<void(int)> previousOnSceneStarted_;

    std::vector<RunRecord> runs_;
    bool inRun_ = false;
    RunRecord current_;
    long totalLandings_ = 0;
    std::size_t mostLivePlatforms_ = 0;

    // What the last frame showed.
    std::int64_t lastGameFrame_ = -1;
    float lastTarget_ = 0.0f;
    bool lastOffer_ = false;
    bool lastFlying_ = false;
    float steerTarget_ = 0.0f;  // the target the current hop's aim was chosen for
    bool missThisHop_ = false;

    // The finger.
    Finger finger_ = Finger::Up;
    Vec2 fingerAt_{0.0f};
    bool tapped_ = false;  // the start tap is under way

    // The end of the run and the menu.
    bool offerAnswered_ = false;
    bool adWatched_ = false;
    long menuFrames_ = 0;
};

}  // namespace ch
