// EditorController: the base of the small modal editor panels: OK stops the modal run,
// Revert aborts it.
#pragma once

#include "platform/appkit/Panel.h"
#include "platform/foundation/Object.h"

namespace pellum {

class EditorController : public kit::Object {
    KIT_CLASS(EditorController)
public:
    EditorController() = default;
    void ok(kit::Object* sender = nullptr);
    void revert(kit::Object* sender = nullptr);
    bool runModalForOwner(kit::Object* owner) { (void)owner; return true; }
    kit::Panel* window() const { return window_.get(); }

protected:
    kit::Ref<kit::Panel> window_;
};

}  // namespace pellum
