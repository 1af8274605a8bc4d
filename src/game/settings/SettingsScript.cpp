/*
 * Carries each setting between the store, the render settings and the controls, with table rows
 * translating between stored value, caption and engine value. onCreate goes from the store to the
 * controls; onFrame goes back from the drop-downs' captions to the store. The stored rows must
 * therefore be selected before the first frame step, or that step would write the drop-downs'
 * initial choices over the stored ones. The slider and the sky buttons have no part in the frame
 * step and write to the store from their own handlers.
 */
#include "game/settings/SettingsScript.h"

#include <string>

#include "game/progression/StoreKeys.h"
#include "game/settings/GraphicsTables.h"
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

// A missing drop-down shows nothing, which matches no row.
std::string caption(const Dropdown* dropdown) {
    return dropdown != nullptr ? dropdown->captionText() : std::string();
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
        render.setQualityLevel(row->level);
        // The row's position in the table serves as the option index, so the drop-down must list
        // its options in the table's order.
        select(graphics, indexOf(kQualityTable, *row));
    }
    if (auto* row = findRow(kVSyncTable, &VSyncChoice::caption, read(store, kVSyncS))) {
        render.setVSyncCount(row->blanks);
        select(vsync, indexOf(kVSyncTable, *row));
    }
    // Looked up by the row's `stored` value, since onFrame writes that for this setting and not
    // the caption.
    if (auto* row =
            findRow(kAntiAliasingTable, &AntiAliasingChoice::stored, read(store, kAntiAliasing))) {
        render.setMsaaSamples(row->samples);
        select(antialiasing, indexOf(kAntiAliasingTable, *row));
    }
    // Particles have no render setting to apply here: the choice is just shown, and onFrame only
    // stores it.
    const std::int32_t hidden = read(store, kEnabledParticles);
    for (const ParticleChoice& row : kParticleTable) {
        if (row.stored == hidden) {
            select(particles, indexOf(kParticleTable, row));
        }
    }
}

// Every frame, changed or not: a choice takes effect at the next frame step.
void SettingsScript::onFrame() {
    Store& store = game().store();
    RenderSettings& render = game().render();

    if (auto* row = findRow(kQualityTable, &QualityChoice::caption, caption(graphics))) {
        render.setQualityLevel(row->level);
        write(store, kGraphicS, row->caption);
    }
    if (auto* row = findRow(kVSyncTable, &VSyncChoice::caption, caption(vsync))) {
        render.setVSyncCount(row->blanks);
        write(store, kVSyncS, row->caption);
    }
    if (auto* row =
            findRow(kAntiAliasingTable, &AntiAliasingChoice::caption, caption(antialiasing))) {
        // The count asked for is applied and stored even where the device gives fewer samples.
        render.setMsaaSamples(row->samples);
        write(store, kAntiAliasing, row->stored);
    }
    if (auto* row = findRow(kParticleTable, &ParticleChoice::caption, caption(particles))) {
        write(store, kEnabledParticles, row->stored);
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

// A sky that is not set leaves the shown one in place, but its number is stored all the same.
void SettingsScript::selectSky(const SkyMaterial* sky, int number) {
    if (sky != nullptr) {
        game().render().setSky(sky);
    }
    write(game().store(), kCurrentSkybox, number);
}

}  // namespace ch
