// The system's short warning sound.
#pragma once

namespace kit {

void beep();
// The beeps so far in this process (tests).
int beepCount();

}  // namespace kit
