// A tool plug-in built against another interface version: the strip must skip it.
#include "model/Graphic.h"
#include "platform/foundation/Bundle.h"

class OldTool : public pellum::Graphic {
    KIT_CLASS(OldTool)
};
KIT_DEFINE_ARCHIVABLE_CLASS(OldTool, pellum::Graphic, 0)

extern "C" __attribute__((visibility("default"))) int kitBundleInterfaceVersion() {
    return kit::BundleInterfaceVersion + 1;
}
extern "C" __attribute__((visibility("default"))) kit::Class* kitBundlePrincipalClass() {
    return &OldTool::classObject();
}
