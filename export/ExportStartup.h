// The start-up of the web export, image conversion and tracing subsystem: the main program
// calls it once the application object exists, after the panels' start-up.
#pragma once

#include "platform/foundation/Object.h"

namespace pellum {

// Registers the document windows' export wells, the tracer's actions, the web commands
// of document windows and the converter of the rich-text service. Answers what must
// stay alive while the application runs; releasing it undoes the registrations.
kit::Ref<kit::Object> registerExport();

}  // namespace pellum
