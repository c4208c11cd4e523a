#include "app/DrawSpellText.h"

namespace pellum {

KIT_DEFINE_CLASS(DrawSpellText, kit::TextView, 0)

DrawSpellText::DrawSpellText(const kit::Rect& frame) : kit::TextView(frame) {
    fieldEditor = true;
    editable = selectable = true;
    richText = true;
}

}  // namespace pellum
