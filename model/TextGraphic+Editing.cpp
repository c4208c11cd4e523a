// TextGraphic: editing in place. The window's field editor is laid over the graphic in
// the canvas's edit view, takes the text and the keyboard, grows with the text, and at
// the end hands the text back as RTF with the links of its character ranges.
#include <algorithm>
#include <cmath>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/FontManager.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Assertion.h"

namespace pellum {

namespace {

kit::Window* windowOf(GraphicCanvas* view) {
    kit::View* v = view ? view->canvasView() : nullptr;
    return v ? v->window() : nullptr;
}

}  // namespace

// Falls back to Helvetica 14 when the font manager has no selected font, so prepareFieldEditor()
// has a font to size the box with.
kit::Ref<kit::Font> TextGraphic::selectedFont() {
    const kit::Ref<kit::Font>& f = kit::FontManager::sharedFontManager().selectedFont();
    return f ? f : kit::Font::fontWithName("Helvetica", 14);
}

bool TextGraphic::canBeEditedBy(const kit::Class* tool) const { return tool && tool->name() == "VXGraphic"; }

bool TextGraphic::handleEventAtInView(const kit::Event& event, kit::Point p, GraphicCanvas* view) {
    (void)event;
    (void)p;
    (void)view;
    return false;
}

bool TextGraphic::createIn(const kit::Event& event, GraphicCanvas* view) {
    kit::Event up = event;
    if (kit::Window* w = windowOf(view)) {
        // Waits for the button to come up without drawing anything meanwhile. If the events run
        // out first, up stays the opening event and the result is a click.
        while (std::optional<kit::Event> next = w->nextEvent(kit::LeftMouseUpMask)) {
            if (next->type == kit::EventType::LeftMouseUp) {
                up = *next;
                break;
            }
        }
    }
    kit::View* cv = view ? view->canvasView() : nullptr;
    kit::Point p = cv ? cv->convertPointFromView(up.location, nullptr) : up.location;
    kit::Point p0 = cv ? cv->convertPointFromView(event.location, nullptr) : event.location;
    bounds_ = {p.x, p.y, 0, 0};
    // A drag gives the text a box of its own to wrap in; a click leaves the text to grow.
    float dx = std::fabs(p.x - p0.x), dy = std::fabs(p.y - p0.y);
    // Movement of up to 3 units still counts as a click. A drag from (100, 200) to (180, 150)
    // gives {100, 150, 80, 50}; a level drag of 40 gets height 1, so both sides stay above zero,
    // which prepareFieldEditor() tests.
    if (dx > 3 || dy > 3) bounds_ = {std::min(p.x, p0.x), std::min(p.y, p0.y), std::max(dx, 5.0f), std::max(dy, 1.0f)};
    recalcOuterBounds();
    deselect();
    // The creation counts only if the button came up inside the page.
    return view && kit::pointInRect(p, view->bounds());
}

bool TextGraphic::editIn(const kit::Event* event, GraphicCanvas* view) {
    // A text with a data link is not edited in place.
    if (link_ || !view) return false;
    editView_ = view->editView();
    graphicView_ = view;
    // The change is opened before the editor is set up and closed at the end of this method;
    // textDidEndEditing() opens a separate one for the result.
    kit::Ref<kit::Object> change = view->startEditingChange(this, 0);
    prepareFieldEditor();
    // fe_ can still be null here, when the window gave no field editor.
    if (event && fe_) {
        fe_->setSelectedRange({0, 0});
        // The click that opened the editor places the insertion point (it selects no word).
        kit::Event opening = *event;
        opening.clickCount = 1;
        fe_->mouseDown(opening);
    }
    view->endChange(change.get());
    return true;
}

void TextGraphic::prepareFieldEditor() {
    // A second call while an editor is attached does nothing, so the session in progress is not
    // reset.
    if (fe_ || !graphicView_ || !editView_) return;
    kit::Window* window = editView_->window();
    kit::Ref<kit::Font> f = selectedFont();
    // Changes made during setup are not recorded. Every way out from here on must call
    // enableChanges() again, as the early return below does.
    graphicView_->disableChanges();
    // The window's editor may still be serving another object, so that session is ended before the
    // editor is claimed.
    kit::TextView::endEditingFor(window, this);
    kit::TextView* fe = kit::TextView::fieldEditorForObject(window, true, this);
    if (!fe) {
        graphicView_->enableChanges();
        return;
    }
    fe_ = fe;
    // The selection is dropped while the text is edited; the area is redrawn first, using the
    // extended bounds.
    if (isSelected()) {
        deselect();
        graphicView_->cacheAndUpdateLinks(extendedBounds(), false);
        graphicView_->removeFromSelection(this);
    }
    fe->setFont(f.get());
    fe->fieldEditor = false;
    fe->usesFontPanel = true;
    fe->richText = !isMonoFont();
    fe->drawsBackground = false;
    fe->editable = fe->selectable = true;

    kit::Rect E = editView_->bounds();
    kit::Rect B = bounds_;
    // The editor may grow right to the edge of the edit view and down to its bottom, with the top
    // of the box held. In a view at (0, 0) 600 wide, a box at x 100, y 300, 20 high, may reach 500
    // by 320.
    kit::Size maxSize{E.origin.x + E.size.width - B.origin.x, B.origin.y + B.size.height - E.origin.y};
    // A plain click has no box yet. With a 14 point font it becomes 5 wide and 14 high, with its
    // origin 7 below the click, so the first line is centred on the mouse.
    if (B.size.width == 0 && B.size.height == 0) {
        B.origin.y -= std::floor(f->pointSize() / 2);
        B.size.height = f->pointSize();
        B.size.width = 5;
        maxSize.height = B.origin.y + B.size.height - E.origin.y;
    }
    // Detached during setup, since setFrame() and the text loading below would otherwise report
    // frames that do not belong to this session.
    fe->onFrameChange = nullptr;
    fe->minSize = B.size;
    fe->maxSize = maxSize;
    fe->verticallyResizable = true;
    if (!richTextData_) {
        // An empty text with a box (dragged out) wraps at the box and grows down.
        bool boxed = bounds_.size.width > 0 && bounds_.size.height > 0;
        // Text started by a click widens as it is typed; in a dragged box it wraps at the box
        // width.
        fe->horizontallyResizable = !boxed;
        fe->widthTracksView = boxed;
        fe->setFrame(canvasToEditView(graphicView_, editView_, B));
        fe->setContainerSize({boxed ? B.size.width : E.origin.x + E.size.width - B.origin.x,
                              fe->containerSize().height});
        // The editor is shared within the window, so typing attributes left by the previous text
        // are cleared before this one starts.
        kit::TextAttributes& typing = fe->typingAttributes();
        typing.paragraph.alignment = kit::LeftTextAlignment;
        typing.underline = false;
        typing.color = {};
        typing.superscript = 0;
        typing.baselineOffset = 0;
        typing.named.clear();
        fe->setString("");
        fe->setFont(f.get());
    } else {
        fe->horizontallyResizable = false;
        fe->widthTracksView = true;
        fe->setFrame(canvasToEditView(graphicView_, editView_, B));
        fe->setContainerSize({B.size.width, fe->containerSize().height});
        fe->replaceWithRTF(*richTextData_);
        // The links go in after the RTF, because their ranges refer to characters that must
        // already be there.
        insertLinksIntoEditingText(fe);
    }
    // An empty rectangle marks that no frame has been seen, so the first call of
    // editorFrameChanged() just records one.
    lastEditingFrame_ = {};
    fe->onFrameChange = [this](kit::TextView* v) { editorFrameChanged(v); };
    initializeFieldEditor(fe);
    // Attached after the text is loaded, so what the loading sets off is not delivered to this
    // object.
    fe->setDelegate(this);
    editView_->addSubview(fe);
    if (window) window->makeFirstResponder(fe);
    fe->tryToPerform("showTextRuler:", fe);
    fe->setSelectedRange({0, 0});
    // For a click this replaces the empty box with the small starting one, which
    // resignFieldEditor() later takes as the old area.
    bounds_ = B;
    graphicView_->cacheAndUpdateLinks(B, true);
    graphicView_->enableChanges();
}

void TextGraphic::editorFrameChanged(kit::TextView* editor) {
    if (!editor) return;
    kit::Rect N = editor->frame();
    kit::Rect L = lastEditingFrame_;
    // The part the editor gave up when it shrank has to be redrawn by the canvas, as the editor no
    // longer covers it.
    if (!(L == kit::Rect())) {
        if (L.size.width > N.size.width)
            updateEditingViewRect({N.origin.x + N.size.width, L.origin.y, L.size.width, L.size.height});
        if (L.size.height > N.size.height)
            updateEditingViewRect({L.origin.x, L.origin.y, L.size.width, N.origin.y - L.origin.y});
    }
    lastEditingFrame_ = N;
}

void TextGraphic::updateEditingViewRect(const kit::Rect& r) {
    if (!graphicView_) return;
    kit::Rect c = editViewToCanvas(graphicView_, editView_, r);
    if (kit::View* v = graphicView_->canvasView()) {
        if (v->window()) v->displayRect(c);
    }
}

void TextGraphic::textDidEndEditing(kit::TextView* sender) {
    kit::assertion(sender == fe_, "Fault in Text Graphic: Code 1");
    GraphicCanvas* view = graphicView_;
    // Held because removing the graphic from the canvas may drop the last other reference while
    // this method is still running.
    kit::Ref<TextGraphic> keep(this);
    // Opened before resignFieldEditor() replaces the text and bounds, and closed after a possible
    // removal, so both fall within one change.
    kit::Ref<kit::Object> change = view ? view->endEditingChange(this, 0) : nullptr;
    resignFieldEditor();
    if (isEmpty() && view) view->removeGraphicFromCanvas(this);
    if (view) view->endChange(change.get());
}

void TextGraphic::resignFieldEditor() {
    if (!fe_) return;
    kit::TextView* fe = fe_;
    if (graphicView_) graphicView_->disableChanges();
    // Cleared first, so a text whose characters were all deleted ends with no RTF at all instead
    // of the old one.
    richTextData_.reset();
    kit::assertion(fe->superview() == editView_, "Fault in Text Graphic: Code 2");
    kit::assertion(!graphicView_ || graphicView_->editView() == editView_, "Fault in Text Graphic: Code 3");
    kit::Rect O = bounds_;
    kit::Rect area = O;
    if (fe->textStorage().length()) {
        richTextData_ = fe->RTF();
        // Read while the editor still holds the text; the links live as attributes on its
        // characters.
        retrieveLinksListFromText(fe);
        bounds_ = editViewToCanvas(graphicView_, editView_, fe->frame());
        // Covers the box before and after editing, so a text that shrank leaves no remains on the
        // page.
        area = kit::unionRect(bounds_, O);
    }
    kit::Window* window = fe->window();
    // Window output is held back until the editor is gone and the graphic is drawn in its place;
    // enableFlushWindow() below must balance this.
    if (window) window->disableFlushWindow();
    // The editor shows no ruler of its own, so there is none to hide: the page's rulers
    // stay as they are.
    fe->setDelegate(nullptr);
    // Delegate and callback are cut before the focus moves and the view is removed, so neither
    // step calls back into this object.
    fe->onFrameChange = nullptr;
    if (window && window->firstResponder() == fe) window->makeFirstResponder(window);
    // Keeps the editor alive past removeFromSuperview(), since it is still used just below.
    kit::Ref<kit::TextView> keepEditor(fe);
    fe->removeFromSuperview();
    fe->setSelectedRange({0, 0});
    font_ = fe->font();
    // Has to be cleared before the redraw, because draw() shows nothing while an editor is
    // attached.
    fe_ = nullptr;
    recalcOuterBounds();
    if (graphicView_) graphicView_->cacheAndUpdateLinks(area, true);
    if (window) {
        window->enableFlushWindow();
        window->flushWindow();
    }
    if (graphicView_) graphicView_->enableChanges();
}

}  // namespace pellum
