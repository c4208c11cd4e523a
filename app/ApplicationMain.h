#pragma once

#include "platform/foundation/Object.h"

namespace pellum {

// Starts the higher subsystems once the application object exists; what it answers stays
// alive while the application runs.
using SubsystemStartup = kit::Ref<kit::Object> (*)();

// Runs the application until its last window closes; answers the exit status.
int applicationMain(int argc, char** argv, SubsystemStartup startSubsystems = nullptr);

}  // namespace pellum
