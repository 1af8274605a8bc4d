/*
 * Compares, every frame, the sample count asked for with the count the device gives, and words the
 * note in Turkish or English.
 */
#include "game/settings/MsaaNote.h"

#include <string>

#include "platform/Game.h"
#include "platform/RenderSettings.h"

namespace ch {

void MsaaNote::onFrame() {
    if (note == nullptr) {
        return;
    }
    const RenderSettings& render = game().render();
    const int asked = render.msaaSamples();
    const int given = render.msaaSamplesGiven();
    const bool turkish = game().language() == SystemLanguage::Turkish;
    // A negative given count clears the note too; asked 8 and given 4 goes on to "4X".
    if (given < 0 || given >= asked) {
        note->text.clear();
    } else if (given < 2) {
        note->text = turkish ? "Bu cihazda yok" : "Not on this device";
    } else {
        const std::string most = std::to_string(given) + "X";
        note->text = turkish ? "Bu cihazda en fazla " + most : "This device: " + most + " at most";
    }
}

}  // namespace ch
