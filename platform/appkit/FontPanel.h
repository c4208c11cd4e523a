// The font panel: families and faces on Qt's font dialog, named by PostScript name. A
// choice becomes the font manager's pending face, sent as "changeFont:" to the key window.
#pragma once

#include <memory>

#include "platform/graphics/Font.h"

class QFontDialog;

namespace kit {

class FontPanel {
public:
    static FontPanel& sharedFontPanel();
    ~FontPanel();

    // Shows the panel with the font manager's selected font.
    void orderFront();
    void orderOut();
    bool isVisible() const;
    // Lets go of the dialog while the window system still stands (at quit).
    void releaseDialog();
    void setPanelFont(const Font* font);
    // Keeps the panel above the other windows.
    void setFloatingPanel(bool flag);
    bool isFloatingPanel() const { return floating_; }
    // What a choice in the panel does (also reached by tests).
    void chooseFont(const std::string& family, const std::string& style, float size);

private:
    FontPanel();
    std::unique_ptr<QFontDialog> dialog_;
    bool floating_ = false;
};

}  // namespace kit
