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
}  // namespace

void SettingsScript::onCreate() {
    Store& store = game().store();
    RenderSettings& render = game().render();

    if (sensitivityS != nullptr) {
        const float sens = read(store, kSensAmount);
        sensitivityS->setValue(sens == 0.0f ? kDefaultSensitivity : sens);
    }

    const std::string quality = read(store, kGraphicS);
    for (std::size_t i = 0; i < kQualityTable.size(); ++i) {
        if (quality == kQualityTable[i].caption) {
            render.setQualityLevel(kQualityTable[i].level);
            if (graphics != nullptr) {
                graphics->setValue(static_cast<int>(i));
            }
        }
    }
    const std::string vsyncStored = read(store, kVSyncS);
    for (std::size_t i = 0; i < kVSyncTable.size(); ++i) {
        if (vsyncStored == kVSyncTable[i].caption) {
            render.setVSyncCount(kVSyncTable[i].blanks);
            if (vsync != nullptr) {
                vsync->setValue(static_cast<int>(i));
            }
        }
    }
    const std::string aaStored = read(store, kAntiAliasing);
    for (std::size_t i = 0; i < kAntiAliasingTable.size(); ++i) {
        if (aaStored == kAntiAliasingTable[i].stored) {
            render.setMsaaSamples(kAntiAliasingTable[i].samples);
            if (antialiasing != nullptr) {
                antialiasing->setValue(static_cast<int>(i));
            }
        }
    }

    const std::int32_t particlesStored = read(store, kEnabledParticles);
    for (std::size_t i = 0; i < kParticleTable.size(); ++i) {
        if (particlesStored == kParticleTable[i].stored && particles != nullptr) {
            particles->setValue(static_cast<int>(i));
        }
    }
}

void SettingsScript::onFrame() {
    Store& store = game().store();
    RenderSettings& render = game().render();

    if (graphics != nullptr) {
        const std::string caption = graphics->captionText();
        for (const QualityChoice& row : kQualityTable) {
            if (caption == row.caption) {
                render.setQualityLevel(row.level);
                write(store, kGraphicS, row.caption);
            }
        }
    }
    if (vsync != nullptr) {
        const std::string caption = vsync->captionText();
        for (const VSyncChoice& row : kVSyncTable) {
            if (caption == row.caption) {
                render.setVSyncCount(row.blanks);
                write(store, kVSyncS, row.caption);
            }
        }
    }
    if (antialiasing != nullptr) {
        const std::string caption = antialiasing->captionText();
        for (const AntiAliasingChoice& row : kAntiAliasingTable) {
            if (caption == row.caption) {
                render.setMsaaSamples(row.samples);
                write(store, kAntiAliasing, row.stored);
            }
        }
    }
    if (particles != nullptr) {
        const std::string caption = particles->captionText();
        for (const ParticleChoice& row : kParticleTable) {
            if (caption == row.caption) {
                write(store, kEnabledParticles, row.stored);
            }
        }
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
    write(game().store(), kCurrentSkybox, number);
}

}  // namespace ch
