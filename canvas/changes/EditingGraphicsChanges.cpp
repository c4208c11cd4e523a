// The undo records of in-place text editing.
#include "canvas/changes/EndEditingGraphicsChange.h"
#include "canvas/changes/PerformTextGraphicsChange.h"
#include "canvas/changes/StartEditingGraphicsChange.h"
#include "model/AppServices.h"
#include "model/TextGraphic.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/RTFReader.h"
#include "platform/appkit/RTFWriter.h"
#include "platform/appkit/TextView.h"
#include "platform/graphics/Font.h"

namespace pellum {

KIT_DEFINE_CLASS(StartEditingGraphicsChange, Change, 0)
KIT_DEFINE_CLASS(EndEditingGraphicsChange, Change, 0)
KIT_DEFINE_CLASS(PerformTextGraphicsChange, Change, 0)

namespace {
TextGraphic* text(Graphic* g) { return g ? kit::cast<TextGraphic>(g) : nullptr; }

// A text-effects graphic edited in place: its editor opened or closed again by undo and redo.
VXGraphic* effectText(Graphic* g) { return g ? kit::cast<VXGraphic>(g) : nullptr; }
// Does nothing for null or for another kind of graphic, so callers need not test the kind first.
void prepareEditor(Graphic* g) {
    if (VXGraphic* v = effectText(g)) v->prepareFieldEditor();
}
void resignEditor(Graphic* g) {
    if (VXGraphic* v = effectText(g)) v->resignFieldEditor();
}
bool isEmptyEffectText(Graphic* g) {
    VXGraphic* v = effectText(g);
    return v && v->isEmpty();
}

// What an edit in place can change: the text with its runs, the font and the box; none for
// a graphic of another kind.
std::optional<std::string> editedState(Graphic* g) {
    if (!g) return std::nullopt;
    std::string s;
    // The leading "-", "r" or "b" keeps the three cases apart: no rich text, text that could be
    // read and rewritten, and raw data that could not be parsed.
    if (TextGraphic* t = text(g)) {
        // As the editor gives it back: its runs written again.
        if (!t->richTextData()) {
            s = "-";
        } else {
            try {
                // Reading and rewriting evens out differences in how the same text is encoded, so
                // only a real difference in content counts as an edit.
                s = "r" + kit::RTFWriter::write(kit::RTFReader::read(*t->richTextData()));
            } catch (const kit::RTFError&) {
                s = "b" + *t->richTextData();
            }
        }
    } else if (VXGraphic* v = effectText(g)) {
        kit::Ref<kit::Font> f = v->font();
        // The zero byte parts the text from the font name and size, so characters cannot slip from
        // one to the other and still compare equal.
        s = v->string() + '\0' + (f ? f->name() + ' ' + std::to_string(f->pointSize()) : std::string());
    } else {
        return std::nullopt;
    }
    const kit::Rect b = g->bounds();
    // Adds the box with six decimals a number: an x of 10 becomes " 10.000000". A move or resize
    // therefore counts as an edit even when the text is the same.
    for (float x : {b.origin.x, b.origin.y, b.size.width, b.size.height}) s += ' ' + std::to_string(x);
    return s;
}
}  // namespace

// The state and counts are taken on construction, so the change must be made before the editor
// alters the graphic.
StartEditingGraphicsChange::StartEditingGraphicsChange(Graphic* graphic, short type)
    : graphic_(graphic), typeOfGraphic_(type), startState_(editedState(graphic)) {
    if (graphic) startCounts_.record({kit::Ref<Graphic>(graphic)});
}

bool StartEditingGraphicsChange::editChangedNothing() const {
    // Without a start state, as for null or another kind of graphic, the answer is NO: nothing can
    // be compared.
    return startState_ && editedState(graphic_.get()) == startState_;
}

void StartEditingGraphicsChange::undoChange() {
    // The editors close first, so that the comparison below sees the graphic as editing left it.
    if (TextGraphic* t = text(graphic_.get())) t->resignFieldEditor();
    resignEditor(graphic_.get());
    // The effect counts go back only when text, font and box are unchanged; after a real edit they
    // stay as they are.
    if (editChangedNothing()) startCounts_.restore();
    AppServices::shared().endEditMode();
    Change::undoChange();
}

void StartEditingGraphicsChange::redoChange() {
    if (TextGraphic* t = text(graphic_.get())) t->prepareFieldEditor();
    prepareEditor(graphic_.get());
    AppServices::shared().startEditMode(typeOfGraphic_);
    Change::redoChange();
}

void EndEditingGraphicsChange::undoChange() {
    TextGraphic* t = text(graphic_.get());
    // Ending the edit takes an empty text off the canvas, so it has to be back there before its
    // editor opens.
    if (t && t->isEmpty() && graphicView_) graphicView_->insertGraphic(t);
    if (t) t->prepareFieldEditor();
    if (isEmptyEffectText(graphic_.get()) && graphicView_) graphicView_->insertGraphic(graphic_.get());
    prepareEditor(graphic_.get());
    AppServices::shared().startEditMode(typeOfGraphic_);
    Change::undoChange();
}

void EndEditingGraphicsChange::redoChange() {
    TextGraphic* t = text(graphic_.get());
    // Emptiness is tested only after the editor has closed, because closing can settle what text
    // the graphic holds.
    if (t) t->resignFieldEditor();
    resignEditor(graphic_.get());
    AppServices::shared().endEditMode();
    if (t && t->isEmpty() && graphicView_) graphicView_->removeGraphic(t);
    if (isEmptyEffectText(graphic_.get()) && graphicView_) graphicView_->removeGraphic(graphic_.get());
    Change::redoChange();
}

PerformTextGraphicsChange::PerformTextGraphicsChange(TextGraphic* graphic, GraphicView* view, std::string title)
    : graphic_(graphic), graphicView_(view), title_(std::move(title)) {}

// One text view, made on first use, serves every change of this class. A loadGraphic must be
// matched by its unloadGraphic before another graphic is loaded, or the first one's text is
// overwritten.
kit::TextView* PerformTextGraphicsChange::editText() {
    static kit::Ref<kit::TextView> view = [] {
        kit::Ref<kit::TextView> v = kit::make<kit::TextView>(kit::Rect());
        v->richText = true;
        return v;
    }();
    return view.get();
}

void PerformTextGraphicsChange::loadGraphic() {
    kit::TextView* t = editText();
    // Loading again does not replace a text already saved, so undo still goes back to the earliest
    // one.
    if (!before_) before_ = graphic_->richTextData();
    t->replaceWithRTF(graphic_->richTextData() ? *graphic_->richTextData() : std::string());
    t->setFrame(graphic_->bounds());
    t->selectAll();
}

void PerformTextGraphicsChange::unloadGraphic() {
    kit::TextView* t = editText();
    t->setSelectedRange({0, 0});
    graphic_->setFont(t->font().get());
    // An empty view is stored as no rich text at all, not as RTF without characters.
    if (t->textStorage().length()) graphic_->setRichTextData(t->RTF());
    else graphic_->setRichTextData(std::nullopt);
    // Read back from the graphic, so redo restores what it really held after the edit.
    after_ = graphic_->richTextData();
}

void PerformTextGraphicsChange::restore(const std::optional<std::string>& rtf) {
    graphic_->setRichTextData(rtf);
    // Clears the font that unloadGraphic set, on undo and redo alike.
    graphic_->setFont(nullptr);
    if (graphicView_) graphicView_->cacheAndFlush(graphic_->extendedBounds());
}

void PerformTextGraphicsChange::undoChange() {
    restore(before_);
    Change::undoChange();
}

void PerformTextGraphicsChange::redoChange() {
    restore(after_);
    Change::redoChange();
}

}  // namespace pellum
