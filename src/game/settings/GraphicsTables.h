#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ch {

class Store;
class RenderSettings;

// The graphics choices as the settings screen shows them and the store keeps them. Each row's
// position is its drop-down index, so the drop-downs list their options in row order. Captions
// and stored strings are compared exactly (case-sensitive, whole text).

/// Quality: the caption is also the stored string under "GraphicS". The four choices use the
/// levels 1, 3, 4 and 5 of the six presets, not 0 to 3.
struct QualityChoice {
    std::string_view caption;
    int level;
};
inline constexpr std::array<QualityChoice, 4> kQualityTable{{
    {"Low", 1},
    {"Medium", 3},
    {"High", 4},
    {"Ultra", 5},
}};

/// Vertical sync: the caption is also the stored string under "vSyncS"; "Enabled" waits for
/// every second vertical blank.
struct VSyncChoice {
    std::string_view caption;
    int blanks;
};
inline constexpr std::array<VSyncChoice, 2> kVSyncTable{{
    {"Disabled", 0},
    {"Enabled", 2},
}};

/// Anti-aliasing: the stored string under "antiAliasing" is shorter than the caption.
struct AntiAliasingChoice {
    std::string_view caption;
    std::string_view stored;
    int samples;
};
inline constexpr std::array<AntiAliasingChoice, 4> kAntiAliasingTable{{
    {"Disabled", "Disabled", 0},
    {"2X Multi Sampling", "2X", 2},
    {"4X Multi Sampling", "4X", 4},
    {"8X Multi Sampling", "8X", 8},
}};

/// Particle effects: the integer under "EnabledParticles" is the reverse of the key's name
/// (1 hides the effects).
struct ParticleChoice {
    std::string_view caption;
    int stored;
};
inline constexpr std::array<ParticleChoice, 2> kParticleTable{{
    {"Enabled", 0},
    {"Disabled", 1},
}};

/// The captions of a table in row order: the options of its drop-down.
template <class Row, std::size_t N>
std::vector<std::string> captionsOf(const std::array<Row, N>& table) {
    std::vector<std::string> out;
    out.reserve(N);
    for (const Row& row : table) {
        out.emplace_back(row.caption);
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
