// PageNumText: the page-number marker, a text graphic that shows the number of the page it
// stands on (on paper the number of the printed sheet). Moving, resizing or restyling one
// marker does the same to the markers of the document's other pages. It archives what a
// text graphic archives.
#pragma once

#include <functional>
#include <string>

#include "model/Graphic.h"
#include "model/TextGraphic.h"

namespace pellum {

class DocumentVellix;

class PageNumText : public TextGraphic {
    KIT_CLASS(PageNumText)
public:
    PageNumText() = default;

    PageNumText* initFrameInFontAlignmentColor(const kit::Rect& frame, GraphicCanvas* page, const kit::Font* font,
                                               int alignment, const kit::Color* color);
    // New text in the font and alignment; the frame stays as it is.
    void setTextFontAlignmentKeepingFrame(const std::string& text, const kit::Font* font, int alignment);
    bool returnToMarker() const { return returnToMarker_; }
    // The number is worked out again at the next drawing.
    void resetPageNumber() { returnToMarker_ = true; }
    // Shows the number until the next resetPageNumber.
    void resetPageNumber(int n);
    // Takes the number of the marker's own page in its own document.
    void resetPageNumberFromDocument();

    bool draw() override;
    // The number worked out here: band threads only draw the text.
    bool prepareToDrawOnThreads() override;
    void initWithCoder(kit::Unarchiver& coder) override;
    std::string title() const override;

    void moveBy(const kit::Point* delta) override;
    void sizeTo(kit::Size s) override;
    void resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) override;
    void changeFont(const kit::Font* f) override;
    void setTextColor(const kit::Color* c) override;
    void setTextAlignment(int alignment) override;
    bool canBeEditedBy(const kit::Class* tool) const override { (void)tool; return false; }

    void moveOthersBy(kit::Point delta);
    void sizeOthersTo(kit::Size size);

    // The page's marker: the last PageNumText of the list, groups searched the same way on
    // the way; null when there is none.
    template <class List>
    static PageNumText* pageMarkerIn(const List& list) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (PageNumText* m = markerIn(it->get())) return m;
        return nullptr;
    }
    // The graphic itself when it is a marker, else the marker among a group's members.
    static PageNumText* markerIn(Graphic* graphic);

private:
    // Runs the edit on the other markers of the document, never re-entering.
    void passOn(const std::function<void(DocumentVellix&)>& edit);
    bool returnToMarker_ = true;
};

}  // namespace pellum
