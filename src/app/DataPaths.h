#pragma once

#include <filesystem>

namespace ch {

/// Where the game keeps its files: $XDG_DATA_HOME/columnhop, else ~/.local/share/columnhop.
std::filesystem::path dataDirectory();

}  // namespace ch
