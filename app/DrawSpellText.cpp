#include "app/DrawSpellText.h"

#include "platform/appkit/SpellChecker.h"

namespace pellum {

KIT_DEFINE_CLASS(DrawSpellText, kit::TextView, 0)

DrawSpellText::DrawSpellText(const kit::Rect& frame) : kit::TextView(frame) {
    fieldEditor = true;
    editable = selectable = true;
    richText = true;
    // The spelling panel's Correct puts its word in place of the misspelled one.
    registerAction("changeSpelling:", [this](kit::Object* sender) {
        if (auto* panel = dynamic_cast<kit::SpellingPanel*>(sender)) insertText(panel->stringValue());
    });
}

}  // namespace pellum
