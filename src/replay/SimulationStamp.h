#pragma once

#include <string>

#include "replay/RunReplay.h"

namespace ch {

/// This build's stamp: a hash of the sources that decide a run (the platform, the game's
/// behaviours, the engine's frame, physics, tasks and user interface, the scenes, and the
/// replay's playback), worked out at build time by cmake/SimulationStamp.cmake. Drawing, sound,
/// the window and the procedural art are left out: they change nothing a run computes.
const SimulationStampBytes& simulationStamp();

/// A stamp as 32 lowercase hex digits.
std::string stampText(const SimulationStampBytes& stamp);

}  // namespace ch
