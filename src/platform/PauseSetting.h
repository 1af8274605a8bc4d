#pragma once

#include <functional>
#include <string>

#include "platform/Language.h"

namespace ch {

/// A row of the pause screen's settings page: its caption in a language as it reads now ("SOUND:
/// 50%"), and what a press on it changes (it moves on to the next choice).
struct PauseSetting {
    std::function<std::string(SystemLanguage)> caption;
    std::function<void()> change;
};

}  // namespace ch
