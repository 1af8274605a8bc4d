#pragma once

#include <string>

namespace ch {

/// Writes the default framebuffer's back buffer (what the next swap shows) as a PNG file.
/// False, with `error` set to one line, when the file cannot be written.
bool writeScreenshot(const std::string& path, int width, int height, std::string& error);

}  // namespace ch
