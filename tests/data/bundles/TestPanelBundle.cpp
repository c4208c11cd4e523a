// A panel bundle for the tests: its principal class tells through notifications when it
// is made, ordered front and given a document. Built once per bundle name (Animator,
// Pagewalk, Foo), the class named by PANEL_CLASS; as the bundle of a dynamic menu item
// it answers "doAction:" and "other:".
#include "app/PlugInPanel.h"
#include "platform/appkit/Responder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

void tell(const char* name, kit::Object* object) {
    kit::NotificationCenter::defaultCenter().postNotificationName(name, object);
}

}  // namespace

class PANEL_CLASS : public kit::Responder, public pellum::PlugInPanel {
    KIT_CLASS(PANEL_CLASS)
public:
    PANEL_CLASS() {
        tell("TestBundleMade", this);
        registerAction("doAction:", [this](kit::Object* sender) { tell("TestBundleDoAction", sender); (void)this; });
        registerAction("other:", [this](kit::Object* sender) { tell("TestBundleOther", sender); (void)this; });
    }
    void orderFront(kit::Object* sender) override { (void)sender; tell("TestBundleOrderedFront", this); }
    void updateForDocument(pellum::DocumentTamberDesign* document) override {
        (void)document;
        tell("TestBundleUpdated", this);
    }
};
KIT_DEFINE_CLASS(PANEL_CLASS, kit::Responder, 0)
KIT_BUNDLE_PRINCIPAL_CLASS(PANEL_CLASS)
