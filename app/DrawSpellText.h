// DrawSpellText: the text view the documents edit text graphics with (their field editor).
#pragma once

#include "platform/appkit/TextView.h"

namespace pellum {

class DrawSpellText : public kit::TextView {
    KIT_CLASS(DrawSpellText)
public:
    explicit DrawSpellText(const kit::Rect& frame = kit::Rect());
};

}  // namespace pellum
