// DrawSpellText: the text view the documents edit text graphics with (their field editor).
// Check Spelling and Ignore go to the shown page of the window's document, which checks
// every text of the page; the text view does not run them itself.
#pragma once

#include "platform/appkit/TextView.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/Array.h"

namespace pellum {

class GraphicViewVellix;

class DrawSpellText : public kit::TextView {
    KIT_CLASS(DrawSpellText)
public:
    explicit DrawSpellText(const kit::Rect& frame = kit::Rect());

    // The links of a text graphic's copied characters go beside them on the general
    // pasteboard ("TamberLinkPBoard"); a paste into a text graphic puts them back.
    void copy(kit::Object* sender = nullptr) override;
    void paste(kit::Object* sender = nullptr) override;
    // The general pasteboard's links; null when there are none or they do not fit the
    // last paste.
    kit::Ref<kit::Array> getLinksFromPB();

    void copyToPasteboard(kit::Pasteboard* pasteboard);
    void pasteFromPasteboard(kit::Pasteboard* pasteboard);

    // The archive of link records, and its reader: only an array of text link records
    // whose ranges lie inside a text of that length is taken; anything else is null.
    static kit::Bytes archiveLinks(kit::Array* links);
    static kit::Ref<kit::Array> unarchiveLinks(const kit::Bytes& data, std::size_t textLength);

private:
    GraphicViewVellix* shownPage() const;
    std::size_t pastedLength_ = 0;
};

}  // namespace pellum
