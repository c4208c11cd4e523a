// A tool plug-in for the tests: a graphic class that the tool strip offers as a button.
#include "model/Graphic.h"
#include "platform/foundation/Bundle.h"

class TestTool : public pellum::Graphic {
    KIT_CLASS(TestTool)
};
KIT_DEFINE_ARCHIVABLE_CLASS(TestTool, pellum::Graphic, 0)
KIT_BUNDLE_PRINCIPAL_CLASS(TestTool)
