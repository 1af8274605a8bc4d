#include "engine/haptics/DeviceHaptics.h"

namespace ch {

// A desktop has no motor to pulse; SDL's haptics are a game controller's rumble, which this
// game does not take.
void DeviceHaptics::pulse(int) {}

}  // namespace ch
