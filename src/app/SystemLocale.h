#pragma once

#include <string_view>

#include "platform/Language.h"

namespace ch {

/// The language a code names ("tr", "tr_TR.UTF-8", "en_GB", "fr"...). "C", "POSIX" and "" are
/// English, as a desktop without a locale reports.
SystemLanguage languageFromCode(std::string_view code);

/// The system's display language: on the desktop from LC_ALL, LC_MESSAGES and LANG, in that
/// order (SystemLanguage.cpp); in the page the browser's preferred language.
SystemLanguage systemLanguage();

}  // namespace ch
