#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Store.h"

namespace ch {

/// The version stamp of the simulation: a hash of the code and constants that decide a run,
/// worked out when the game is built (SimulationStamp.h). A replay is judged only by a build of
/// the same stamp.
using SimulationStampBytes = std::array<std::uint8_t, 16>;

/// What a run starts from: the course's random generator, the engine's clock and input as the
/// run scene found them, and the stored values. Everything a replay needs besides its frames.
struct ReplayStart {
    enum class Course : std::uint8_t {
        Seed,            ///< the generator was seeded with `seed` (a run ticket's course)
        GeneratorState,  ///< the generator went on from `state` (a local course)
    };
    Course course = Course::Seed;
    std::uint64_t seed = 0;
    std::array<std::uint64_t, 4> state{};

    /// Frames the engine had run before the run scene's first frame.
    std::int64_t framesBefore = 0;
    /// The game time scale, and the game and real seconds of the frame before, as the run
    /// scene's creation steps see them.
    float timeScale = 1.0f;
    float lastGameSeconds = 0.0f;
    float lastRealSeconds = 0.0f;

    /// The stored values (every key but the install's secret and the kept replay), sorted by
    /// key.
    std::vector<Store::Entry> store;

    /// Fingers still down from the scene before, and the pointer events it left for the next
    /// frame.
    std::vector<Touch> touches;
    std::vector<PointerEvent> deferred;

    /// Floats compare by their bits, as the simulation would tell them apart.
    bool operator==(const ReplayStart& o) const;
};

/// One thing that reached the simulation from outside before a frame: what the window, the bot
/// or a scenario handed the engine.
struct ReplayInput {
    enum class Kind : std::uint8_t {
        Pointer,    ///< Engine::pushPointer
        Text,       ///< typed text (UiSystem::textInput)
        Backspace,  ///< UiSystem::key
        Enter,
        Back,       ///< the back key (Engine::back)
        HoldBegan,  ///< the window started holding the game (hidden, without the focus)
        HoldEnded,
        Press,   ///< a button pressed by name (UiSystem::press)
        Choose,  ///< a drop-down row chosen by name (UiSystem::choose)
        Slide,   ///< a slider set by name (UiSystem::slide)
        Type,    ///< a text entry filled by name (UiSystem::type)
    };
    Kind kind = Kind::Pointer;
    PointerEvent pointer;
    /// The widget's object name (Press, Choose, Slide, Type).
    std::string name;
    /// Text, Type.
    std::string text;
    /// Choose: the row.
    std::int32_t index = 0;
    /// Slide: the value.
    float value = 0.0f;

    bool operator==(const ReplayInput& o) const;
};

/// An outcome a service handed the run during a frame: an event of a rewarded ad.
struct ReplayOutcome {
    enum class AdEvent : std::uint8_t {
        Loaded,
        FailedToLoad,
        Opening,
        FailedToShow,
        UserEarnedReward,
        Closed,
    };
    /// The ad, counted in the order the run made them (0 the first).
    std::uint32_t ad = 0;
    AdEvent event = AdEvent::Loaded;

    bool operator==(const ReplayOutcome&) const = default;
};

/// One call of Engine::frame: its real seconds, the inputs handed over before it and the
/// outcomes delivered during it (counts of the next items of RunReplay's lists).
struct ReplayFrame {
    float seconds = 0.0f;
    std::uint32_t inputs = 0;
    std::uint32_t outcomes = 0;

    bool operator==(const ReplayFrame& o) const;
};

/// A recorded run: from the run scene's start to its end (or to the frame it was taken in),
/// everything the simulation took from outside. Frames' inputs and outcomes lie in order in
/// `inputs` and `outcomes`.
struct RunReplay {
    SimulationStampBytes stamp{};
    ReplayStart start;
    std::vector<ReplayFrame> frames;
    std::vector<ReplayInput> inputs;
    std::vector<ReplayOutcome> outcomes;

    bool operator==(const RunReplay& o) const;
    /// Whether this is `earlier` played on: the same stamp and start, and `earlier`'s frames,
    /// inputs and outcomes are this one's first (a run resumed after a rewarded video and lost
    /// again, posted again with the same ticket).
    bool continues(const RunReplay& earlier) const;
};

}  // namespace ch
