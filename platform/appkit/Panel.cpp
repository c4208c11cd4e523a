/*
 * Creates panels as Qt tool windows and switches their stay-on-top flag, keeping a visible panel
 * visible.
 */
#include "platform/appkit/Panel.h"

#include <QWidget>

namespace kit {

KIT_DEFINE_CLASS(Panel, Window, 0)

Panel::Panel(const Rect& contentRect, std::string title)
    : Window(contentRect, std::move(title), int(Qt::Tool)) {}

void Panel::setFloatingPanel(bool flag) {
    // Returning early avoids hiding and showing the window for nothing.
    if (flag == floating_) return;
    floating_ = flag;
    QWidget* w = widget();
    bool visible = w->isVisible();
    // Changing a window's flags hides it.
    w->setWindowFlag(Qt::WindowStaysOnTopHint, flag);
    if (visible) w->show();
}

}  // namespace kit
