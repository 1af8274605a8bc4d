/*
 * Cuts a locale code at its first separator and matches the lowercased rest whole, so "TR-tr" is
 * Turkish but "tur" is Other.
 */
#include "app/SystemLocale.h"

#include <cctype>
#include <string>

namespace ch {

SystemLanguage languageFromCode(std::string_view code) {
    std::string lang;
    for (char c : code) {
        if (c == '_' || c == '.' || c == '-' || c == '@') {
            break;
        }
        // std::tolower is undefined for negative values, which a plain char may hold.
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lang == "tr") {
        return SystemLanguage::Turkish;
    }
    if (lang.empty() || lang == "en" || lang == "c" || lang == "posix") {
        return SystemLanguage::English;
    }
    return SystemLanguage::Other;
}

}  // namespace ch
