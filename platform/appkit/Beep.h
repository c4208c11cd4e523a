// The system's short warning sound.
#pragma once

namespace kit {

void beep();

}  // namespace kit
