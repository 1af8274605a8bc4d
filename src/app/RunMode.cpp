/*
 * Settles the session's mode, bot and seed from the parsed options, keeping no state between
 * calls.
 */
#include "app/RunMode.h"

#include <chrono>

namespace ch {

Session sessionOf(const Options& options) {
    Session session;
    // The scenario path is tested first, so it wins when the headless flag is given too.
    session.mode = !options.scenarioPath.empty() ? RunMode::Scenario
                   : options.headless            ? RunMode::Headless
                                                 : RunMode::Window;
    // A scenario drives the game itself.
    session.bot = options.autoplay && session.mode != RunMode::Scenario;
    session.seeded = options.seedGiven;
    session.seed = options.seedGiven
                       ? options.seed
                       : static_cast<std::uint64_t>(
                             std::chrono::steady_clock::now().time_since_epoch().count());
    return session;
}

}  // namespace ch
