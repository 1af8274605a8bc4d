// The page's display language: the browser's first preferred language.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "app/SystemLocale.h"

namespace ch {

namespace {
// clang-format off
EM_JS(char*, ch_browser_language, (), {
    const lang = (typeof navigator !== "undefined" && navigator.language) || "";
    const size = lengthBytesUTF8(lang) + 1;
    const out = _malloc(size);
    stringToUTF8(lang, out, size);
    return out;
});
// clang-format on
}  // namespace

SystemLanguage systemLanguage() {
    char* raw = ch_browser_language();
    const std::string code = raw != nullptr ? raw : "";
    std::free(raw);
    return languageFromCode(code);
}

}  // namespace ch
