// DocumentVellix: the product's document. Its canvas is the current page of a page list;
// it keeps the current tool of its window.
#pragma once

#include <vector>

#include "app/DocumentTamberDesign.h"
#include "canvas/GraphicViewVellix.h"

namespace pellum {

class DocumentVellix : public DocumentTamberDesign {
    KIT_CLASS(DocumentVellix)
public:
    DocumentVellix() = default;

    // A new untitled document: placed, cascaded, key and in front.
    static kit::Ref<DocumentVellix> newDocument();
    // Restarts the cascade of new windows (tests).
    static void resetCascade();

    kit::Ref<GraphicViewTamberDesign> makeView(const kit::Rect& frame) override;
    void initThings() override;
    bool releaseWhenClosed() const override { return true; }

    const std::vector<kit::Ref<GraphicViewVellix>>& pageList() const { return pageList_; }
    std::string titleForPage(int n) const override;

    const kit::Class* currentGraphic() const { return currentGraphic_; }
    void setCurrentGraphic(const kit::Class* graphicClass);
    bool isHTML() const { return isHTML_; }

    bool validateMenuItem(kit::MenuItem* item) override;
    void closeDocument() override;

private:
    std::vector<kit::Ref<GraphicViewVellix>> pageList_;
    const kit::Class* currentGraphic_ = nullptr;
    bool toolsHidden_ = false;
    bool isHTML_ = false;
};

}  // namespace pellum
