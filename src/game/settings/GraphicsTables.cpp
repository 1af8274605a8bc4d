/*
 * Turns three stored strings into renderer numbers through the choice tables; a miss in one does
 * not stop the others.
 */
#include "game/settings/GraphicsTables.h"

#include "game/progression/StoreKeys.h"
#include "platform/RenderSettings.h"

namespace ch {

void applyStoredGraphics(const Store& store, RenderSettings& render) {
    if (auto* row = findRow(kQualityTable, &QualityChoice::caption, read(store, kGraphicS))) {
        render.setQualityLevel(row->level);
    }
    if (auto* row = findRow(kVSyncTable, &VSyncChoice::caption, read(store, kVSyncS))) {
        render.setVSyncCount(row->blanks);
    }
    // Matches `stored`, not `caption`: "4X" gives 4 samples, while "4X Multi Sampling" would find
    // no row.
    if (auto* row =
            findRow(kAntiAliasingTable, &AntiAliasingChoice::stored, read(store, kAntiAliasing))) {
        render.setMsaaSamples(row->samples);
    }
}

}  // namespace ch
