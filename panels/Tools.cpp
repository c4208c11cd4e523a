/*
 * Shows the built-in tools as a two-column grid in one panel for the whole process. newPalette
 * makes it on first use and runs loadNib, which creates the matrix and the panel, before doStuff,
 * which uses both. A choice is resolved with ToolBar's lookup but kept by the application object,
 * so currentGraphic asks there.
 */
#include "panels/Tools.h"

#include <QWidget>

#include "app/AppTamberDesign.h"
#include "model/DefaultsAccess.h"
#include "panels/ToolBar.h"
#include "platform/appkit/Panel.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(Tools, kit::Object, 0)
KIT_DEFINE_CLASS(ToolsPL, Tools, 0)

Tools& Tools::newPalette() {
    static Tools* palette = [] {
        auto* t = new Tools;  // lives for the process
        t->retain();
        t->loadNib();
        t->doStuff();
        return t;
    }();
    return *palette;
}

Tools::Tools() = default;
Tools::~Tools() = default;

void Tools::loadNib() {
    tools_ = std::make_unique<ToolMatrix>();
    const auto& builtIn = ToolBar::builtInTools();
    int n = static_cast<int>(builtIn.size());
    int cols = 2;
    // Rounds up, so an odd last tool still gets a row: 16 tools need 17 / 2 = 8 rows, and so do
    // 15. Tool 5 goes to row 2, column 1.
    tools_->renewRowsCols((n + cols - 1) / cols, cols);
    for (int i = 0; i < n; ++i)
        tools_->setCell(i / cols, i % cols, builtIn[static_cast<std::size_t>(i)].imageName,
                        ToolBar::toolImage(builtIn[static_cast<std::size_t>(i)].imageName),
                        builtIn[static_cast<std::size_t>(i)].tag);
    tools_->sizeToCells();
    tools_->setAction([this] { setCurrentGraphic(tools_.get()); });
    QWidget* m = tools_->widget();
    toolsPanel_ = kit::make<kit::Panel>(kit::Rect(20, 200, m->width(), m->height()), kit::localized("Pellum", "Tools"));
    m->setParent(toolsPanel_->widget());
    // Changing the parent hides a widget, so it has to be shown again.
    m->show();
}

Tools* Tools::doStuff() {
    // Selects the pointer without running the action, so the application's current class is not
    // touched.
    tools_->selectCellAtRowCol(0, 0);
    toolsPanel_->setBecomesKeyOnlyIfNeeded(true);
    toolsPanel_->setFloatingPanel(!TBGetDefaultBoolValue("DontFloatPanels"));
    // The cells never take the keyboard focus (set as they are made).
    return this;
}

void Tools::setCurrentGraphic(ToolMatrix* sender) {
    const kit::Class* cls = sender ? ToolBar::classForImageName(sender->selectedImageName()) : nullptr;
    if (!cls) tools_->selectCellAtRowCol(0, 0);
    if (AppTamberDesign* app = AppTamberDesign::shared()) app->setCurrentGraphic(cls);
}

const kit::Class* Tools::currentGraphic() const {
    AppTamberDesign* app = AppTamberDesign::shared();
    return app ? app->currentGraphic() : nullptr;
}

void Tools::editParaText() {
    tools_->selectCellWithTag(10);
    setCurrentGraphic(tools_.get());
}

void Tools::editMetaText() {
    tools_->selectCellWithTag(11);
    setCurrentGraphic(tools_.get());
}

}  // namespace pellum
