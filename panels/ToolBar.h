// ToolBar: the tool strip at the top of a document window. Choosing a button makes the
// graphic class named by the button's image the document's creation class; the first
// cell ("pointer") is the selection tool. The built-in buttons come first, then one per
// tool plug-in.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "panels/ToolMatrix.h"

class QWidget;

namespace pellum {

class ExportWell;

class ToolBar : public kit::Object {
    KIT_CLASS(ToolBar)
public:
    ToolBar();  // builds the strip (loadNib)
    ~ToolBar() override;

    // The strip's height that a document reserves for it; the first call builds a strip
    // (which loads the plug-ins).
    static float height();
    // The built-in buttons: image name and tag, row 0 from column 0.
    struct Tool {
        const char* imageName;
        int tag;
    };
    static const std::vector<Tool>& builtInTools();
    // The image of a built-in tool from resources/images/tools.
    static QPixmap toolImage(const std::string& name);
    // The graphic class a button name stands for: null for "pointer", no name, or a name
    // that names no graphic class.
    static const kit::Class* classForImageName(const std::string& name);
    // What a button is called for the user: the title of the graphic it makes, "Select"
    // for the selection button.
    static std::string toolTitle(const std::string& name);

    ToolMatrix* tools() const { return tools_.get(); }
    QWidget* toolsContainer() const { return toolsContainer_; }
    // The export well of the strip's window; null when there is none.
    ExportWell* dataWell() const;

    // Where the chosen class goes: the document sets it.
    void setCurrentGraphicHandler(std::function<void(const kit::Class*)> handler) { handler_ = std::move(handler); }
    // The matrix's selected cell chooses the class; the selection tool selects cell (0,0).
    void setCurrentGraphic(ToolMatrix* sender);
    void editParaText();
    void editMetaText();
    void select();
    const kit::Class* currentGraphic() const { return current_; }

private:
    void loadNib();

    std::unique_ptr<ToolMatrix> tools_;
    QPointer<QWidget> toolsContainer_;
    std::function<void(const kit::Class*)> handler_;
    const kit::Class* current_ = nullptr;
};

}  // namespace pellum
