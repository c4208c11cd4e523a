// DrawSpellText: the text view the documents edit text graphics with (their field editor).
// Check Spelling and Ignore go to the shown page of the window's document, which checks
// every text of the page; the text view does not run them itself.
#pragma once

#include "platform/appkit/TextView.h"

namespace pellum {

class GraphicViewVellix;

class DrawSpellText : public kit::TextView {
    KIT_CLASS(DrawSpellText)
public:
    explicit DrawSpellText(const kit::Rect& frame = kit::Rect());

private:
    GraphicViewVellix* shownPage() const;
};

}  // namespace pellum
