#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Language.h"

namespace ch {

class Store;
class RenderSettings;

// The graphics choices as the settings screen shows them and the store keeps them. Each row's
// position is its drop-down index, so the drop-downs list their options in row order. Captions
// and stored strings are compared exactly (case-sensitive, whole text). A drop-down shows a
// row's caption in the display language (`turkish` in Turkish); what is matched and stored is
// always the English `caption` (or `stored`) of the row at the drop-down's index.

/// Quality: the caption is also the stored string under "GraphicS". The four choices use the
/// levels 1, 3, 4 and 5 of the six presets, not 0 to 3.
struct QualityChoice {
    std::string_view caption;
    std::string_view turkish;
    int level;
};
inline constexpr std::array<QualityChoice, 4> kQualityTable{{
    {"Low", "Düşük", 1},
    {"Medium", "Orta", 3},
    {"High", "Yüksek", 4},
    {"Ultra", "Ultra", 5},
}};

/// Vertical sync: the caption is also the stored string under "vSyncS"; "Enabled" waits for
/// every second vertical blank.
struct VSyncChoice {
    std::string_view caption;
    std::string_view turkish;
    int blanks;
};
inline constexpr std::array<VSyncChoice, 2> kVSyncTable{{
    {"Disabled", "Kapalı", 0},
    {"Enabled", "Açık", 2},
}};

/// Anti-aliasing: the stored string under "antiAliasing" is shorter than the caption.
struct AntiAliasingChoice {
    std::string_view caption;
    std::string_view turkish;
    std::string_view stored;
    int samples;
};
inline constexpr std::array<AntiAliasingChoice, 4> kAntiAliasingTable{{
    {"Disabled", "Kapalı", "Disabled", 0},
    {"2X Multi Sampling", "2X Çoklu Örnekleme", "2X", 2},
    {"4X Multi Sampling", "4X Çoklu Örnekleme", "4X", 4},
    {"8X Multi Sampling", "8X Çoklu Örnekleme", "8X", 8},
}};

/// Particle effects: the integer under "EnabledParticles" is the reverse of the key's name
/// (1 hides the effects).
struct ParticleChoice {
    std::string_view caption;
    std::string_view turkish;
    int stored;
};
inline constexpr std::array<ParticleChoice, 2> kParticleTable{{
    {"Enabled", "Açık", 0},
    {"Disabled", "Kapalı", 1},
}};

/// Vibration: the integer under "VibrationOff" (1 turns the motor's pulses off).
struct VibrationChoice {
    std::string_view caption;
    std::string_view turkish;
    int stored;
};
inline constexpr std::array<VibrationChoice, 2> kVibrationTable{{
    {"On", "Açık", 0},
    {"Off", "Kapalı", 1},
}};

/// The display language: each shown in its own words, whatever the language in force; the code
/// is what "Language" keeps.
struct LanguageOption {
    std::string_view caption;
    std::string_view turkish;
    std::string_view code;
};
inline constexpr std::array<LanguageOption, 2> kLanguageTable{{
    {"English", "English", "en"},
    {"Türkçe", "Türkçe", "tr"},
}};

/// The captions of a table in row order, in `language` (English for any but Turkish): the
/// options of its drop-down.
template <class Row, std::size_t N>
std::vector<std::string> captionsOf(const std::array<Row, N>& table,
                                    SystemLanguage language = SystemLanguage::English) {
    std::vector<std::string> out;
    out.reserve(N);
    for (const Row& row : table) {
        out.emplace_back(language == SystemLanguage::Turkish ? row.turkish : row.caption);
    }
    return out;
}

/// The first row of `table` whose `field` equals `value` exactly (a caption or stored string
/// compared as whole text, or a platform value), or nullptr. No two rows of a table share a
/// caption, a stored string or a platform value.
template <class Row, std::size_t N, class Field, class Value>
const Row* findRow(const std::array<Row, N>& table, Field Row::*field, const Value& value) {
    for (const Row& row : table) {
        if (row.*field == value) {
            return &row;
        }
    }
    return nullptr;
}

/// A row's place in its table: its drop-down index.
template <class Row, std::size_t N>
int indexOf(const std::array<Row, N>& table, const Row& row) {
    return static_cast<int>(&row - table.data());
}

/// The start-of-scene step of the menu controller: applies the stored quality, vertical sync
/// and anti-aliasing. A stored string that matches no row (the empty one included) leaves that
/// setting as it is.
void applyStoredGraphics(const Store& store, RenderSettings& render);

}  // namespace ch
