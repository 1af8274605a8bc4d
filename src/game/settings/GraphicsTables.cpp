#include "game/settings/GraphicsTables.h"

#include "game/progression/StoreKeys.h"
#include "platform/RenderSettings.h"

namespace ch {

void applyStoredGraphics(const Store& store, RenderSettings& render) {
    const std::string quality = read(store, kGraphicS);
    for (const QualityChoice& row : kQualityTable) {
        if (quality == row.caption) {
            render.setQualityLevel(row.level);
        }
    }
    const std::string vsync = read(store, kVSyncS);
    for (const VSyncChoice& row : kVSyncTable) {
        if (vsync == row.caption) {
            render.setVSyncCount(row.blanks);
        }
    }
    const std::string antiAliasing = read(store, kAntiAliasing);
    for (const AntiAliasingChoice& row : kAntiAliasingTable) {
        if (antiAliasing == row.stored) {
            render.setMsaaSamples(row.samples);
        }
    }
}

}  // namespace ch
