/*
 * Keeps the settings controls, the store and the renderer in step through tables whose rows pair a
 * caption with the value it stands for. Creation goes from the store to the renderer and the
 * controls; each frame then goes the other way, from the chosen rows to the renderer and the
 * store. Creation has to select the stored rows first, or the first frame would store whatever the
 * drop-downs happened to show. The slider and the sky buttons are stored by their own handlers
 * instead.
 */
#include "game/settings/SettingsScript.h"

#include <string>

#include "game/progression/StoreKeys.h"
#include "game/settings/GraphicsTables.h"
#include "game/settings/LanguageChoice.h"
#include "platform/Game.h"
#include "platform/RenderSettings.h"

namespace ch {

namespace {
// A stored 0 means the player never moved the slider.
constexpr float kDefaultSensitivity = 50.0f;

void select(Dropdown* dropdown, int index) {
    if (dropdown != nullptr) {
        dropdown->setValue(index);
    }
}

// The row the drop-down has chosen: the one at its index. A missing drop-down, or one whose
// options are not the table's, chooses none.
template <class Row, std::size_t N>
const Row* chosen(const Dropdown* dropdown, const std::array<Row, N>& table) {
    if (dropdown == nullptr || dropdown->options().size() != N) {
        return nullptr;
    }
    // In bounds because the drop-down keeps its value between 0 and its option count less one, and
    // that count was just found equal to N.
    return &table[static_cast<std::size_t>(dropdown->value())];
}

// Changes the words alone: setOptions keeps an index that still fits and runs no value-changed
// actions, so the same row stays chosen in the new language.
template <class Row, std::size_t N>
void showIn(Dropdown* dropdown, const std::array<Row, N>& table, SystemLanguage language) {
    if (dropdown != nullptr) {
        dropdown->setOptions(captionsOf(table, language));
    }
}
}  // namespace

void SettingsScript::onCreate() {
    Store& store = game().store();
    RenderSettings& render = game().render();

    if (sensitivityS != nullptr) {
        const float sens = read(store, kSensAmount);
        sensitivityS->setValue(sens == 0.0f ? kDefaultSensitivity : sens);
    }
    // A stored value that matches no row leaves that setting and its drop-down as they are.
    if (auto* row = findRow(kQualityTable, &QualityChoice::caption, read(store, kGraphicS))) {
        // Applied even when the drop-down is missing, since only the selection depends on it.
        render.setQualityLevel(row->level);
        select(graphics, indexOf(kQualityTable, *row));
    }
    if (auto* row = findRow(kVSyncTable, &VSyncChoice::caption, read(store, kVSyncS))) {
        render.setVSyncCount(row->blanks);
        select(vsync, indexOf(kVSyncTable, *row));
    }
    if (auto* row =
            findRow(kAntiAliasingTable, &AntiAliasingChoice::stored, read(store, kAntiAliasing))) {
        render.setMsaaSamples(row->samples);
        select(antialiasing, indexOf(kAntiAliasingTable, *row));
    }
    const std::int32_t hidden = read(store, kEnabledParticles);
    for (const ParticleChoice& row : kParticleTable) {
        if (row.stored == hidden) {
            select(particles, indexOf(kParticleTable, row));
        }
    }
    // Has to precede the two selections below: setValue clamps to the options present, so on an
    // empty list index 1 would become 0.
    showCaptions();
    select(vibration, read(store, kVibrationOff) != 0 ? 1 : 0);
    // Taken from the game, not the store, so the language in force shows even when no choice is
    // stored.
    select(language, game().language() == SystemLanguage::Turkish ? 1 : 0);
}

void SettingsScript::showCaptions() {
    captionsIn_ = game().language();
    showIn(graphics, kQualityTable, captionsIn_);
    showIn(vsync, kVSyncTable, captionsIn_);
    showIn(antialiasing, kAntiAliasingTable, captionsIn_);
    showIn(particles, kParticleTable, captionsIn_);
    showIn(vibration, kVibrationTable, captionsIn_);
    showIn(language, kLanguageTable, captionsIn_);
}

void SettingsScript::applyLanguage() {
    const LanguageOption* row = chosen(language, kLanguageTable);
    if (row == nullptr) {
        return;
    }
    const SystemLanguage picked = row->code == languageCode(SystemLanguage::Turkish)
                                      ? SystemLanguage::Turkish
                                      : SystemLanguage::English;
    // Any language but Turkish shows the English words: an English pick there changes nothing.
    const SystemLanguage inForce = game().language() == SystemLanguage::Turkish
                                       ? SystemLanguage::Turkish
                                       : SystemLanguage::English;
    // With a Turkish system and nothing stored, the list starts at index 1 and both sides are
    // Turkish, so nothing is written; picking index 0 then stores that row's code.
    if (picked != inForce) {
        write(game().store(), kLanguage, row->code);
        game().setLanguage(picked);
    }
}

// Every frame, changed or not: a choice takes effect at the next frame step.
void SettingsScript::onFrame() {
    Store& store = game().store();
    RenderSettings& render = game().render();

    if (auto* row = chosen(graphics, kQualityTable)) {
        render.setQualityLevel(row->level);
        // The row's own caption, not the text on screen, because onCreate finds the row by this
        // word in any display language.
        write(store, kGraphicS, row->caption);
    }
    if (auto* row = chosen(vsync, kVSyncTable)) {
        render.setVSyncCount(row->blanks);
        write(store, kVSyncS, row->caption);
    }
    if (auto* row = chosen(antialiasing, kAntiAliasingTable)) {
        render.setMsaaSamples(row->samples);
        write(store, kAntiAliasing, row->stored);
    }
    if (auto* row = chosen(particles, kParticleTable)) {
        write(store, kEnabledParticles, row->stored);
    }
    // Stored only once it differs from what is in force: looking changes nothing.
    if (auto* row = chosen(vibration, kVibrationTable);
        row && row->stored != read(store, kVibrationOff)) {
        write(store, kVibrationOff, row->stored);
    }
    applyLanguage();
    // Checked after applyLanguage so that a pick made this frame is included; a language changed
    // elsewhere is caught here too.
    if (captionsIn_ != game().language()) {
        showCaptions();
    }
}

void SettingsScript::sensAmountSettings() {
    if (sensitivityS != nullptr) {
        write(game().store(), kSensAmount, sensitivityS->value());
    }
}

void SettingsScript::SelectedSkybox1() {
    selectSky(skybox1, 0);
}

void SettingsScript::SelectedSkybox2() {
    selectSky(skybox2, 1);
}

void SettingsScript::SelectedSkybox3() {
    selectSky(skybox3, 2);
}

void SettingsScript::selectSky(const SkyMaterial* sky, int number) {
    if (sky != nullptr) {
        game().render().setSky(sky);
    }
    // Stored even when the sky is null; the renderer then keeps the sky it has.
    write(game().store(), kCurrentSkybox, number);
}

}  // namespace ch
