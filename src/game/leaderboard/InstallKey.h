#pragma once

#include <string>

namespace ch {

class Game;

/// This install's secret for the score server, sent with every post and delete so that only
/// this install can change the rows under its names. Made on first need (32 bytes from the
/// system's strong random source, as 64 hex digits) and kept in the store under "InstallKey".
/// When the system source fails, gives "" and stores nothing, so the next request tries again
/// (the server refuses a request without a key). Never to be logged or shown.
std::string installKey(Game& game);

}  // namespace ch
