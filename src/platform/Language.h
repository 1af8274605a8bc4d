#pragma once

namespace ch {

/// The device's system language as the game tells it apart.
enum class SystemLanguage { English, Turkish, Other };

}  // namespace ch
