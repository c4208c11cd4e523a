// A tool plug-in without its export functions: its class registers itself as the
// shared object loads, yet the strip must skip it and no lookup may find the class.
#include "model/Graphic.h"

class NoExportTool : public pellum::Graphic {
    KIT_CLASS(NoExportTool)
};
KIT_DEFINE_ARCHIVABLE_CLASS(NoExportTool, pellum::Graphic, 0)
