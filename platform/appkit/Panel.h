// A panel: a utility window that may float above the others and does not become the main
// window.
#pragma once

#include "platform/appkit/Window.h"

namespace kit {

class Panel : public Window {
    KIT_CLASS(Panel)
public:
    explicit Panel(const Rect& contentRect = Rect(100, 100, 300, 200), std::string title = {});

    bool isFloatingPanel() const { return floating_; }
    // Keeps the panel above the other windows.
    void setFloatingPanel(bool flag);
    bool becomesKeyOnlyIfNeeded() const { return keyOnlyIfNeeded_; }
    void setBecomesKeyOnlyIfNeeded(bool flag) { keyOnlyIfNeeded_ = flag; }

    bool canBecomeMainWindow() const override { return false; }

private:
    bool floating_ = false;
    bool keyOnlyIfNeeded_ = false;
};

}  // namespace kit
