// The desktop's display language: the locale of the environment.
#include <cstdlib>

#include "app/SystemLocale.h"

namespace ch {

SystemLanguage systemLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(name); v != nullptr && v[0] != '\0') {
            return languageFromCode(v);
        }
    }
    return SystemLanguage::English;
}

}  // namespace ch
