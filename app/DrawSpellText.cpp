#include "app/DrawSpellText.h"

#include "app/DocumentTamberDesign.h"
#include "canvas/GraphicViewVellix.h"
#include "platform/appkit/Window.h"

namespace pellum {

KIT_DEFINE_CLASS(DrawSpellText, kit::TextView, 0)

DrawSpellText::DrawSpellText(const kit::Rect& frame) : kit::TextView(frame) {
    fieldEditor = true;
    editable = selectable = true;
    richText = true;
    registerAction("checkSpelling:", [this](kit::Object* s) {
        if (GraphicViewVellix* page = shownPage()) page->checkSpelling(s);
    });
    registerAction("ignoreSpelling:", [this](kit::Object* s) {
        if (GraphicViewVellix* page = shownPage()) page->ignoreSpelling(s);
    });
}

GraphicViewVellix* DrawSpellText::shownPage() const {
    kit::Window* w = window();
    auto* doc = w ? dynamic_cast<DocumentTamberDesign*>(w->delegate()) : nullptr;
    return doc ? dynamic_cast<GraphicViewVellix*>(doc->view()) : nullptr;
}

}  // namespace pellum
