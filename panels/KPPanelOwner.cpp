/*
 * Builds a panel on demand and forwards show and hide requests to it. Both show calls go through
 * loadIfNeeded; orderOut and isVisible never build anything. A subclass's loadNib must hand over
 * its panel through setPanel, as panel_ is private.
 */
#include "panels/KPPanelOwner.h"

#include "app/MainMenu.h"

namespace pellum {

KIT_DEFINE_CLASS(KPPanelOwner, kit::Object, 0)

KPPanelOwner::~KPPanelOwner() {
    // Another reference may keep the panel alive, and a delegate pointing to this owner would then
    // dangle.
    if (panel_) panel_->setDelegate(nullptr);
}

KPPanelOwner* KPPanelOwner::setPanel(kit::Ref<kit::Panel> panel) {
    panel_ = std::move(panel);
    return this;
}

KPPanelOwner* KPPanelOwner::loadPanel() {
    loadNib();
    if (panel_) {
        panel_->setFrameUsingName(className());
        panel_->setFrameAutosaveName(className());
        // Key equivalents reach the main window's document while the panel is key.
        MainMenu::installShortcutsInPanel(panel_.get());
    }
    return this;
}

// updateControls runs at each show, even when loadNib set no panel, so overrides must allow for a
// null panel().
void KPPanelOwner::loadIfNeeded() {
    if (!panel_) loadPanel();
    updateControls();
}

void KPPanelOwner::orderFront(kit::Object* sender) {
    loadIfNeeded();
    if (panel_) panel_->orderFront(sender);
}

void KPPanelOwner::makeKeyAndOrderFront(kit::Object* sender) {
    loadIfNeeded();
    if (panel_) panel_->makeKeyAndOrderFront(sender);
}

void KPPanelOwner::orderOut(kit::Object* sender) {
    if (panel_) panel_->orderOut(sender);
}

bool KPPanelOwner::isVisible() const { return panel_ && panel_->isVisible(); }

}  // namespace pellum
