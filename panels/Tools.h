// Tools: the floating tool palette, an application-wide alternative to the tool strip.
// It drives the application's current graphic class and shows no plug-ins.
#pragma once

#include "panels/ToolMatrix.h"

namespace kit {
class Panel;
}

namespace pellum {

class Tools : public kit::Object {
    KIT_CLASS(Tools)
public:
    // The single palette, made on first use.
    static Tools& newPalette();
    Tools();
    ~Tools() override;

    Tools* doStuff();
    void setCurrentGraphic(ToolMatrix* sender);
    const kit::Class* currentGraphic() const;
    void editParaText();
    void editMetaText();
    void select() { setCurrentGraphic(nullptr); }
    kit::Panel* window() const { return toolsPanel_.get(); }
    ToolMatrix* tools() const { return tools_.get(); }
    void moveToWindow(kit::Object* window) { (void)window; }

protected:
    virtual void loadNib();

    kit::Ref<kit::Panel> toolsPanel_;
    std::unique_ptr<ToolMatrix> tools_;
};

// The same palette; its interface loading builds the same layout.
class ToolsPL : public Tools {
    KIT_CLASS(ToolsPL)
};

}  // namespace pellum
