// VXGraphic: creation by a click of the tool and by the text-effects panel's command, and
// editing in place with the window's field editor.
#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/InspectorServices.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/FontManager.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Assertion.h"

namespace pellum {

// Places a new text graphic, by a click or by command, and lends it the window's field editor
// while its text is typed. Both ways of creating set bounds_ and outerBounds_; the command also
// selects and inserts the graphic. An edit starts in editIn, which calls prepareFieldEditor, and
// finishes in textDidEndEditing, which calls resignFieldEditor to take the text back. In between,
// a non-null fe_ marks the edit as running, and graphicView_ and editView_ tell where. Each
// disableChanges is matched by an enableChanges before the method returns.
bool VXGraphic::createIn(const kit::Event& event, GraphicCanvas* view) {
    kit::Event up = event;
    kit::View* cv = view ? view->canvasView() : nullptr;
    if (kit::Window* w = cv ? cv->window() : nullptr) {
        // Waits for the button to come up, so the graphic lands where the mouse is released;
        // without a window the location of the given event stands.
        while (std::optional<kit::Event> next = w->nextEvent(kit::LeftMouseUpMask)) {
            if (next->type == kit::EventType::LeftMouseUp) {
                up = *next;
                break;
            }
        }
    }
    return createAt(cv ? cv->convertPointFromView(up.location, nullptr) : up.location, view);
}

// Leaves a zero-sized rectangle at the snapped point. The answer is false without a view or when
// that point is outside its bounds, but bounds_ has been changed by then.
bool VXGraphic::createAt(kit::Point p, GraphicCanvas* view) {
    if (view) p = view->gridOrGuide(p);
    bounds_ = {p.x, p.y, 0, 0};
    outerBounds_ = bounds_;
    deselect();
    return view && kit::pointInRect(p, view->bounds());
}

bool VXGraphic::autoCreateIn(GraphicCanvas* view) {
    if (!view) return false;
    const kit::Rect v = view->visibleRect();
    getCopyRect();
    bounds_.size = copyRect_.size;
    // This origin stays when the text is too wide or too high for the visible area. Otherwise text
    // of 200 by 100 in a visible 600 by 400 at (0, 0) moves to (200, 150).
    bounds_.origin = view->grid(v.origin);
    // Centred when it fits (the snapped origin may lie just outside the visible area).
    if (bounds_.size.width <= v.size.width && bounds_.size.height <= v.size.height)
        bounds_.origin = {v.origin.x + (v.size.width - bounds_.size.width) / 2,
                          v.origin.y + (v.size.height - bounds_.size.height) / 2};
    drawRect_ = bounds_;
    outerBounds_ = bounds_;
    select();
    activate();
    view->insertCreatedGraphic(this);
    view->scrollPointToVisible(bounds_.origin);
    return true;
}

// Answers true even if no editor could be had, which is why fe_ is tested after
// prepareFieldEditor.
bool VXGraphic::editIn(const kit::Event* event, GraphicCanvas* view) {
    if (!view) return false;
    editView_ = view->editView();
    graphicView_ = view;
    kit::Ref<kit::Object> change = view->startEditingChange(this, 1);
    prepareFieldEditor();
    if (fe_) {
        fe_->setSelectedRange({0, 0});
        if (event) {
            // The click that opened the editor places the insertion point (it selects no word).
            kit::Event opening = *event;
            opening.clickCount = 1;
            fe_->mouseDown(opening);
        }
    }
    view->endChange(change.get());
    if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->setCurrVXG(this);
    return true;
}

void VXGraphic::prepareFieldEditor() {
    // A second call during an edit stops here, so the text being typed is not replaced by string_.
    if (fe_ || !graphicView_ || !editView_ || !font_) return;
    kit::Window* window = editView_->window();
    graphicView_->disableChanges();
    // The window's field editor is shared, so an edit still using it has to end before it is set
    // up for this graphic.
    kit::TextView::endEditingFor(window, this);
    kit::TextView* fe = kit::TextView::fieldEditorForObject(window, true, this);
    if (!fe) {
        graphicView_->enableChanges();
        return;
    }
    fe_ = fe;
    emptiedByEdit_ = false;
    if (isSelected()) {
        deselect();
        graphicView_->removeFromSelection(this);
    }
    // 2. Plain text in the graphic's font.
    fe->usesFontPanel = true;
    fe->fieldEditor = true;
    fe->richText = false;
    fe->drawsBackground = true;
    fe->editable = fe->selectable = true;
    fe->setFont(font_.get());
    kit::FontManager::sharedFontManager().setSelectedFont(font_, false);
    // 3.-5. Over the graphic, growing downwards.
    const kit::Rect eb = editView_->bounds();
    // Room up to the view's right edge: with the view from 0 to 600 and the graphic at x 100, maxW
    // is 500.
    const float maxW = eb.origin.x + eb.size.width - bounds_.origin.x;
    const float maxH = bounds_.origin.y + bounds_.size.height - eb.origin.y;
    const float ps = font_->pointSize();
    // The left shift shrinks as the type grows: 4 below 19 points, 2 below 50, then none. The
    // height starts at one point size.
    kit::Rect r{bounds_.origin.x - (ps < 19 ? 4.0f : ps < 50 ? 2.0f : 0.0f), bounds_.origin.y + baseline(), maxW, ps};
    // This effect runs its text outward from the centre, so the editor starts there and gives up
    // half the graphic's width.
    if (effect_ == 1) {
        r.size.width -= bounds_.size.width / 2;
        r.origin.x += bounds_.size.width / 2;
        r.origin.y += bounds_.size.height / 2;
    }
    // Kept off during the setup, so that the frame and text set below are not taken for changes
    // made by typing.
    fe->onFrameChange = nullptr;
    fe->minSize = r.size;
    fe->maxSize = {maxW, maxH};
    fe->verticallyResizable = true;
    fe->horizontallyResizable = false;
    fe->widthTracksView = false;
    fe->setFrame(canvasToEditView(graphicView_, editView_, r));
    fe->setContainerSize({maxW, fe->containerSize().height});
    // 6.-7. The text, left aligned, black.
    kit::TextAttributes& typing = fe->typingAttributes();
    typing.paragraph.alignment = kit::LeftTextAlignment;
    typing.underline = false;
    typing.color = {};
    typing.superscript = 0;
    typing.baselineOffset = 0;
    fe->setString(string_);
    fe->setFont(font_.get());
    fe->setTextColor(kit::Color::black().get());
    // 8.
    lastEditingFrame_ = {};
    // With lastEditingFrame_ just emptied, the first report finds no earlier frame to compare and
    // is merely recorded.
    fe->onFrameChange = [this](kit::TextView* v) { editorFrameChanged(v); };
    fe->setDelegate(this);
    editView_->addSubview(fe);
    if (window) window->makeFirstResponder(fe);
    fe->setSelectedRange({0, 0});
    // 9.
    graphicView_->cacheAndUpdateLinks(bounds_, false);
    graphicView_->enableChanges();
}

// Redraws what a shrinking editor uncovers. The test looks at string_, the text from before the
// edit, so a graphic that began without text skips this.
void VXGraphic::editorFrameChanged(kit::TextView* editor) {
    if (!editor || string_.empty()) return;
    const kit::Rect N = editor->frame(), L = lastEditingFrame_;
    if (!(L == kit::Rect())) {
        // The strip starts at the new right edge and keeps the old width: going from 100 to 80
        // wide at x 0 redraws from 80 to 180, more than the 20 uncovered.
        if (N.size.width < L.size.width)
            updateEditingViewRect({N.origin.x + N.size.width, L.origin.y, L.size.width, L.size.height});
        if (N.size.height < L.size.height)
            updateEditingViewRect({L.origin.x, N.origin.y + N.size.height, L.size.width, L.size.height});
    }
    lastEditingFrame_ = N;
}

void VXGraphic::updateEditingViewRect(const kit::Rect& r) {
    if (!graphicView_) return;
    const kit::Rect c = editViewToCanvas(graphicView_, editView_, r);
    if (kit::View* v = graphicView_->canvasView(); v && v->window()) v->displayRect(c);
}

void VXGraphic::textDidEndEditing(kit::TextView* sender) {
    kit::assertion(sender == fe_, "Fault in Text Graphic: Code 1");
    GraphicCanvas* view = graphicView_;
    // Taking the graphic off the canvas may drop the last other reference, and this method still
    // uses the object afterwards.
    kit::Ref<VXGraphic> keep(this);
    kit::Ref<kit::Object> change = view ? view->endEditingChange(this, 1) : nullptr;
    resignFieldEditor();
    // Tested after resignFieldEditor, which has by now stored the new text or set emptiedByEdit_.
    // The removal still falls inside the change opened above.
    if (isEmpty() && view) view->removeGraphicFromCanvas(this);
    if (view) view->endChange(change.get());
}

void VXGraphic::resignFieldEditor() {
    if (!fe_) return;
    kit::TextView* fe = fe_;
    if (graphicView_) graphicView_->disableChanges();
    kit::assertion(fe->superview() == editView_, "Fault in Super Text Graphic: Code 2");
    kit::assertion(!graphicView_ || graphicView_->editView() == editView_, "Fault in Super Text Graphic: Code 3");
    // Taken before the new text can alter bounds_, so the old look is redrawn too. The editor's
    // frame and the new extent are joined to it below.
    kit::Rect area = kit::insetRect(bounds_, -20, -20);
    InspectorServices* inspector = AppServices::shared().inspector();
    const std::string typed = fe->string();
    if (!typed.empty()) {
        kit::Ref<kit::Font> f = fe->font();
        if (f) setFont(f.get());
        setStringValue(typed);
        if (inspector) inspector->setCurrVXG(this);
        select();
    } else {
        // All text deleted: the graphic is empty and goes when editing ends.
        emptiedByEdit_ = true;
        if (inspector) inspector->setCurrVXG(nullptr);
    }
    area = kit::unionRect(area, editViewToCanvas(graphicView_, editView_, fe->frame()));
    area = kit::insetRect(kit::unionRect(area, extendedBounds()), -20, -20);
    kit::Window* window = fe->window();
    // Holds back the screen until the editor is gone and the graphic is redrawn, so both appear in
    // one step.
    if (window) window->disableFlushWindow();
    // Cleared before the first responder changes; otherwise giving up that role could report the
    // end of editing to this graphic again.
    fe->setDelegate(nullptr);
    fe->onFrameChange = nullptr;
    if (window && window->firstResponder() == fe) window->makeFirstResponder(window);
    // The superview may hold the last reference, and the editor is still changed after its
    // removal.
    kit::Ref<kit::TextView> keepEditor(fe);
    fe->removeFromSuperview();
    fe->richText = true;
    fe->setSelectedRange({0, 0});
    fe_ = nullptr;
    if (graphicView_) graphicView_->cacheAndUpdateLinks(area, true);
    if (window) {
        window->enableFlushWindow();
        window->flushWindow();
    }
    if (graphicView_) graphicView_->enableChanges();
}

}  // namespace pellum
