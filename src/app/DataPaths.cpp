/*
 * Names the data folder from the environment without creating it.
 */
#include "app/DataPaths.h"

#include <cstdlib>

namespace ch {

std::filesystem::path dataDirectory() {
    // A relative or empty value is passed over and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "columnhop";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "columnhop";
    }
    return std::filesystem::current_path() / ".columnhop";
}

}  // namespace ch
