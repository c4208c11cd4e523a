// An object that owns exactly one panel, loaded on first use; its frame is kept under the
// owner's class name.
#pragma once

#include <string>

#include "platform/appkit/Panel.h"
#include "platform/foundation/Object.h"

namespace pellum {

class KPPanelOwner : public kit::Object {
    KIT_CLASS(KPPanelOwner)
public:
    KPPanelOwner() = default;
    ~KPPanelOwner() override;

    kit::Panel* panel() const { return panel_.get(); }
    KPPanelOwner* setPanel(kit::Ref<kit::Panel> panel);
    // Builds the panel (sets `panel`); empty here.
    virtual void loadNib() {}
    KPPanelOwner* loadPanel();
    void orderFront(kit::Object* sender = nullptr);
    void makeKeyAndOrderFront(kit::Object* sender = nullptr);
    void orderOut(kit::Object* sender = nullptr);
    bool isVisible() const;
    // Sent before the panel is shown.
    virtual void updateControls() {}

private:
    void loadIfNeeded();
    kit::Ref<kit::Panel> panel_;
};

}  // namespace pellum
