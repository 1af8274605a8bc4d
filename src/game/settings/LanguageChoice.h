#pragma once

#include <optional>
#include <string_view>

#include "game/progression/StoreKeys.h"
#include "platform/Language.h"

namespace ch {

// The display language the player may choose in the settings, and how the store keeps it.

/// The stored code of a language: "en" or "tr"; "" for any other (the system's then applies).
constexpr std::string_view languageCode(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::English:
            return "en";
        case SystemLanguage::Turkish:
            return "tr";
        case SystemLanguage::Other:
            break;
    }
    return "";
}

/// The language the player chose, if the store holds a choice ("en" or "tr").
inline std::optional<SystemLanguage> chosenLanguage(const Store& store) {
    const std::string code = read(store, kLanguage);
    if (code == languageCode(SystemLanguage::English)) {
        return SystemLanguage::English;
    }
    if (code == languageCode(SystemLanguage::Turkish)) {
        return SystemLanguage::Turkish;
    }
    return std::nullopt;
}

}  // namespace ch
