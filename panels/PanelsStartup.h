// The start-up of the inspector and tool strip subsystem: the main program calls it once
// the application object exists, before the application runs.
#pragma once

#include "platform/foundation/Object.h"

namespace pellum {

// Makes the inspector controller and registers it as the application's and the canvas's
// inspector, and registers the document windows' tool strip. Answers what must stay alive
// while the application runs; releasing it undoes the registrations.
kit::Ref<kit::Object> registerPanels();

}  // namespace pellum
