/*
 * Keeps a marker's text equal to a page number and repeats edits on the document's other markers.
 * returnToMarker_ says that the number must be worked out again: drawing then asks the document
 * for it and clears the flag, while drawing on paper writes the sheet number and sets the flag.
 * The edit methods change this marker through TextGraphic first and then go through passOn, where
 * a flag shared by all markers stops the edit from being passed on again.
 */
#include "app/PageNumText.h"

#include "app/DocumentVellix.h"
#include "model/Group.h"
#include "model/MarkerPropagationHold.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/PrintOperation.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(PageNumText, TextGraphic, 420)

namespace {

// Set while one marker passes an edit on to the others.
bool propagating = false;

}  // namespace

PageNumText* PageNumText::initFrameInFontAlignmentColor(const kit::Rect& frame, GraphicCanvas* page,
                                                        const kit::Font* font, int alignment, const kit::Color* color) {
    (void)page;
    init();
    bounds_ = frame;
    recalcOuterBounds();
    if (color) color_ = color->copy();
    // The "##" is a placeholder; with the flag set below, the first drawing puts a number in its
    // place.
    setTextFontAlignmentKeepingFrame("##", font, alignment);
    returnToMarker_ = true;
    return this;
}

void PageNumText::setTextFontAlignmentKeepingFrame(const std::string& text, const kit::Font* font, int alignment) {
    const kit::Rect keep = bounds_;
    kit::Ref<kit::Color> color = color_;
    setTextFontAlignmentView(text, font, alignment, nullptr);
    // The base class version is named on purpose: this class's own setTextColor would pass the
    // color on to the other markers each time a number is refreshed.
    if (color) TextGraphic::setTextColor(color.get());
    bounds_ = keep;
    recalcOuterBounds();
}

void PageNumText::resetPageNumber(int n) {
    kit::Ref<kit::Font> f = font();
    setTextFontAlignmentKeepingFrame(std::to_string(n), f.get(), textAlignment());
    returnToMarker_ = false;
}

void PageNumText::resetPageNumberFromDocument() {
    int n = 0;
    if (!DocumentVellix::documentOfMarker(this, &n)) {
        // A marker on no page of an open document shows the main document's page.
        auto* main = dynamic_cast<DocumentVellix*>(AppServices::shared().mainDocument());
        // Without a main document both text and flag stay as they are, so the next drawing tries
        // again.
        if (!main) return;
        n = main->currentPageNumber();
    }
    resetPageNumber(n);
}

bool PageNumText::prepareToDrawOnThreads() {
    if (returnToMarker_) resetPageNumberFromDocument();
    return TextGraphic::prepareToDrawOnThreads();
}

bool PageNumText::draw() {
    kit::PrintOperation* op = kit::PrintOperation::currentOperation();
    kit::PSContext* ctx = kit::PSContext::current();
    // Paper means a print operation that is neither writing EPS nor drawing to the screen; the
    // other cases show the document's page number.
    const bool paper = op && !op->isEPSOperation() && !(ctx && ctx->isDrawingToScreen());
    if (!onMainThread()) {
        // Readied by prepareToDrawOnThreads on the main thread.
    } else if (!paper) {
        if (returnToMarker_) resetPageNumberFromDocument();
    } else {
        const int n = op->currentPage() > 0 ? op->currentPage() : 1;
        kit::Ref<kit::Font> f = font();
        setTextFontAlignmentKeepingFrame(std::to_string(n), f.get(), textAlignment());
        // The sheet number may differ from the page's own, so the next drawing off paper must work
        // it out again.
        returnToMarker_ = true;
    }
    return TextGraphic::draw();
}

void PageNumText::initWithCoder(kit::Unarchiver& coder) {
    TextGraphic::initWithCoder(coder);
    // The text just read may show a number from an earlier place or printing, so it is not relied
    // on.
    returnToMarker_ = true;
}

std::string PageNumText::title() const { return kit::localized("Pellum", "Page Number"); }

// ---- Edits passed on ----------------------------------------------------------------------------

void PageNumText::passOn(const std::function<void(DocumentVellix&)>& edit) {
    // The first test stops markers that are being edited by passOn from starting a round of their
    // own; the second keeps the steps of a held operation, such as the tracking in resizeByIn, to
    // this marker.
    if (propagating || MarkerPropagationHold::held()) return;
    DocumentVellix* doc = DocumentVellix::documentOfMarker(this, nullptr);
    if (!doc) return;
    propagating = true;
    try {
        edit(*doc);
    } catch (...) {
        // Left set, the flag would keep every marker from passing on edits from then on.
        propagating = false;
        throw;
    }
    propagating = false;
}

void PageNumText::moveOthersBy(kit::Point delta) {
    passOn([&](DocumentVellix& d) { d.movePageNumsBy(this, delta); });
}

void PageNumText::sizeOthersTo(kit::Size size) {
    passOn([&](DocumentVellix& d) { d.sizePageNumsBy(this, size); });
}

void PageNumText::moveBy(const kit::Point* delta) {
    TextGraphic::moveBy(delta);
    if (!delta) return;
    // Control keeps the move to this marker.
    DocumentVellix* doc = DocumentVellix::documentOfMarker(this, nullptr);
    kit::Window* w = doc && doc->window() ? doc->window() : kit::Application::shared().mainWindow();
    const kit::Event* e = w ? w->currentEvent() : nullptr;
    if (e && e->control()) return;
    moveOthersBy(*delta);
}

void PageNumText::sizeTo(kit::Size s) {
    TextGraphic::sizeTo(s);
    // Hands on the size the marker has after the base class call, which need not be the one asked
    // for.
    sizeOthersTo(bounds_.size);
}

void PageNumText::resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) {
    const kit::Rect before = bounds_;
    {
        // The tracking moves and sizes the marker step by step; the others follow once.
        MarkerPropagationHold hold;
        TextGraphic::resizeByIn(event, code, view);
    }
    // Origin and size are compared separately. Dragging the left edge from x 10 to 4, with the
    // width going from 50 to 56, passes on a move of (-6, 0) and then the new size; a drag that
    // ends where it began passes on nothing.
    if (!(bounds_.origin == before.origin))
        moveOthersBy({bounds_.origin.x - before.origin.x, bounds_.origin.y - before.origin.y});
    if (!(bounds_.size == before.size)) sizeOthersTo(bounds_.size);
}

void PageNumText::changeFont(const kit::Font* f) {
    TextGraphic::changeFont(f);
    passOn([&](DocumentVellix& d) { d.changeFontPageNumsWith(this, f); });
}

void PageNumText::setTextColor(const kit::Color* c) {
    TextGraphic::setTextColor(c);
    passOn([&](DocumentVellix& d) { d.setColorPageNumsWith(this, c); });
}

void PageNumText::setTextAlignment(int alignment) {
    TextGraphic::setTextAlignment(alignment);
    passOn([&](DocumentVellix& d) { d.setAlignPageNumsWith(this, alignment); });
}

// Calls pageMarkerIn for a group, which calls back here for each member, so markers in nested
// groups are found too.
PageNumText* PageNumText::markerIn(Graphic* graphic) {
    if (auto* m = kit::cast<PageNumText>(graphic)) return m;
    if (auto* g = kit::cast<Group>(graphic)) return pageMarkerIn(g->subGraphics());
    return nullptr;
}

}  // namespace pellum
