#include "engine/haptics/DeviceHaptics.h"

#include <emscripten/emscripten.h>

namespace ch {

void DeviceHaptics::pulse(int milliseconds) {
    // Browsers without the Vibration API (desktops, iOS) and node have no navigator.vibrate; a
    // page that is not in front may be refused, which vibrate() answers with false.
    EM_ASM(
        {
            if (typeof navigator != 'undefined' && typeof navigator.vibrate == 'function') {
                navigator.vibrate($0);
            }
        },
        milliseconds);
}

}  // namespace ch
