/*
 * Holds styled text in storage_ with a selection and the typing attributes that inserted strings
 * receive, and edits, lays out and draws it. A change to the text or its attributes is followed by
 * changed(), which drops the cached layout; layout() builds it again when next asked. edited()
 * then fits the frame to that layout and redraws, and selectionDidChange() tells the delegate, so
 * the order is changed(), edited(), selectionDidChange(). Low-level edits such as insertText and
 * deleteBackward stop after changed(), and their callers, keyDown among them, do the rest. Field
 * editors are text views kept one to a window in a map at the end.
 */
#include "platform/appkit/TextView.h"

#include "platform/appkit/SpellChecker.h"

#include <algorithm>
#include <cmath>

#include "platform/appkit/FontManager.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/RTFReader.h"
#include "platform/appkit/RTFWriter.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/PSContext.h"

#include <Qt>
#include <map>

namespace kit {

// A null colour gives the default RGBColor. Components are clamped before scaling so that a value
// outside 0 to 1 cannot wrap in the byte: 1.2 gives 255, and 0.5 gives 127.5, rounded to 128.
RGBColor rgbOf(const Color* c) {
    if (!c) return {};
    float r, g, b;
    c->getRGB(&r, &g, &b);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

KIT_DEFINE_CLASS(TextView, View, 0)

TextView::TextView(const Rect& frame) : View(frame) {
    registerAction("copy:", [this](Object* sender) { copy(sender); });
    registerAction("cut:", [this](Object* sender) { cut(sender); });
    registerAction("paste:", [this](Object* sender) { paste(sender); });
    // A plain text view carries one font throughout, so the whole text is selected first and the
    // change reaches all of it. changeFont only alters attributes; edited() is what resizes and
    // redraws.
    registerAction("changeFont:", [this](Object*) {
        if (!richText) selectAll();
        changeFont(FontManager::sharedFontManager());
        edited();
    });
    // The spelling panel's Correct: its word in place of the selection.
    registerAction("changeSpelling:", [this](Object* sender) {
        // The cast is also the filter: a null sender, or one that is not a SpellingPanel, gives
        // null and the action does nothing.
        auto* panel = dynamic_cast<SpellingPanel*>(sender);
        if (!panel || !editable) return;
        insertText(panel->stringValue());
        edited();
    });
}
TextView::~TextView() = default;

// Drops the cached layout and draws nothing. It has to run before edited(), whose sizeToFit would
// otherwise measure the old layout. A change to typing_ needs it too, since the layout is built
// with those attributes as well.
void TextView::changed() {
    invalidate();
}


bool TextView::replaceWithRTF(std::string_view rtf) {
    bool ok = true;
    try {
        storage_ = RTFReader::read(rtf);
    } catch (const RTFError&) {
        storage_.clear();
        ok = false;
    }
    // The old range may lie beyond the new text, so it is reset before anything reads it. Typing
    // then goes on in the attributes of the first character; an empty text keeps the earlier
    // typing attributes.
    selection_ = {0, 0};
    if (storage_.length()) typing_ = storage_.attributesAt(0);
    changed();
    return ok;
}

std::string TextView::RTF() const { return RTFWriter::write(storage_); }

// Leaves the caret behind the last character. The frame is not fitted, nothing is redrawn and the
// delegate is not told.
void TextView::setString(std::string_view utf8) {
    storage_.clear();
    storage_.appendUtf8(utf8, typing_);
    selection_ = {storage_.length(), 0};
    changed();
}

// The selection is clamped again here because textStorage() lets others shorten the text behind
// it: {8, 4} on 10 units replaces 2 units at 8. Positions count UTF-16 units, so the string is
// converted before its length is used; a two-unit string at 3 leaves the caret at 5.
void TextView::insertText(std::string_view utf8) {
    std::u16string s = utf8ToUtf16(utf8);
    size_t at = std::min(selection_.location, storage_.length());
    size_t len = std::min(selection_.length, storage_.length() - at);
    storage_.replace(at, len, s);
    // replace is given characters only; this second step puts the typing attributes on exactly the
    // new ones.
    storage_.modify(at, s.size(), [&](TextAttributes& a) { a = typing_; });
    selection_ = {at + s.size(), 0};
    changed();
}

void TextView::setSelectedRange(TextRange r) {
    setSelectedRangeQuietly(r);
    selectionDidChange();
}

void TextView::selectionDidChange() {
    if (delegate_) delegate_->textViewDidChangeSelection(this);
}

// Answers false before touching the pasteboard when nothing is selected, and cut relies on that
// answer to delete nothing. The types are declared before their data is set, RTF ahead of plain
// text.
bool TextView::writeSelectionTo(Pasteboard* pasteboard) const {
    if (!pasteboard || selection_.length == 0) return false;
    const TextStorage piece = storage_.substorage(selection_.location, selection_.length);
    std::vector<std::string> types;
    if (richText) types.push_back(RTFPboardType);
    types.push_back(StringPboardType);
    pasteboard->declareTypesOwner(types, nullptr);
    if (richText) pasteboard->setStringForType(RTFWriter::write(piece), RTFPboardType);
    pasteboard->setStringForType(piece.utf8(), StringPboardType);
    return true;
}

// The pasted text is gathered in a local piece first, so each refusal that answers false leaves
// the text and selection as they were. The delegate is told once, at the end, when text, frame and
// selection agree.
bool TextView::readSelectionFrom(Pasteboard* pasteboard) {
    if (!pasteboard || !editable) return false;
    const std::vector<std::string> types = pasteboard->types();
    auto offers = [&](const char* t) { return std::find(types.begin(), types.end(), t) != types.end(); };
    TextStorage piece;
    bool got = false;
    if (richText && offers(RTFPboardType)) {
        if (auto rtf = pasteboard->stringForType(RTFPboardType)) {
            try {
                piece = RTFReader::read(*rtf);
                got = true;
            } catch (const RTFError&) {
                got = false;
            }
        }
    }
    // Reached with got false when the view is plain, no RTF is offered, or the RTF is damaged: all
    // three fall back to the plain string, taken in the typing attributes.
    if (!got) {
        auto text = pasteboard->stringForType(StringPboardType);
        if (!text) return false;
        piece.appendUtf8(*text, typing_);
    }
    // A paste never grows the text past what its readers take.
    if (storage_.length() - selection_.length + piece.length() > TextStorage::maxLength) return false;
    if (!richText) {
        TextStorage plain;
        plain.append(piece.string(), typing_);
        piece = plain;
    }
    const size_t at = std::min(selection_.location, storage_.length());
    const size_t n = storage_.replaceWithStorage(at, selection_.length, piece);
    // Besides placing the caret after the paste, this takes typing_ from the character before it,
    // so typing continues in the style of the pasted text's end.
    setSelectedRangeQuietly({at + n, 0});
    changed();
    edited();
    selectionDidChange();
    return true;
}

// Returns a reference to the one shared pointer, so the handler is registered by assigning to the
// result. The pointer lives inside the function, which lets other modules register whatever the
// order of static initialisation.
TextDropHandler*& TextView::dropHandler() {
    static TextDropHandler* handler = nullptr;
    return handler;
}

// The handler and the registered types are looked at again in each of the three drag calls, as
// either may change between them.
int TextView::draggingEntered(DraggingInfo& info) {
    return dropHandler() && !draggedTypes_.empty() ? dropHandler()->draggingEntered(*this, info) : DragOperationNone;
}

bool TextView::performDragOperation(DraggingInfo& info) {
    return dropHandler() && !draggedTypes_.empty() && dropHandler()->performDragOperation(*this, info);
}

void TextView::concludeDragOperation(DraggingInfo& info) {
    if (dropHandler() && !draggedTypes_.empty()) dropHandler()->concludeDragOperation(*this, info);
}

void TextView::copy(Object* sender) {
    (void)sender;
    writeSelectionTo(Pasteboard::general());
}

void TextView::cut(Object* sender) {
    (void)sender;
    // editable is tested first, so a read-only view leaves the pasteboard alone. The text is
    // deleted only after the selection has been written.
    if (!editable || !writeSelectionTo(Pasteboard::general())) return;
    storage_.replace(selection_.location, selection_.length, u"");
    selection_.length = 0;
    changed();
    edited();
    selectionDidChange();
}

void TextView::paste(Object* sender) {
    (void)sender;
    readSelectionFrom(Pasteboard::general());
}

// Clamps the location first, then the length to what remains, so the subtraction cannot wrap: {8,
// 5} on 10 units becomes {8, 2}. The delegate is not told, which lets callers finish their work
// and report once.
void TextView::setSelectedRangeQuietly(TextRange r) {
    r.location = std::min(r.location, storage_.length());
    r.length = std::min(r.length, storage_.length() - r.location);
    selection_ = r;
    if (storage_.length()) {
        // A range takes the typing attributes of its first character, a caret those of the
        // character before it, or of the first one at position 0. After the clamping the index is
        // below the length even for a caret at the end. The named entries are dropped so that
        // typed text does not inherit them.
        size_t i = r.location;
        if (r.length == 0 && i > 0) --i;
        typing_ = storage_.attributesAt(i);
        typing_.named.clear();
    }
}

Ref<Font> TextView::font() const {
    const TextAttributes& a = storage_.length() ? storage_.attributesAt(selection_.location) : typing_;
    return Font::fontWithName(a.fontName, a.fontSize);
}

void TextView::setFont(const Font* f) {
    if (!f) return;
    // Writes name and size only, so colour, underline and paragraph settings stay as they vary
    // through the text. It is run on typing_ too, which is how an empty text takes the font.
    auto apply = [&](TextAttributes& a) {
        a.fontName = f->name();
        a.fontSize = f->pointSize();
    };
    storage_.modify(0, storage_.length(), apply);
    apply(typing_);
    changed();
}

void TextView::setTextColor(const Color* c) {
    RGBColor rgb = rgbOf(c);
    storage_.modify(0, storage_.length(), [&](TextAttributes& a) { a.color = rgb; });
    typing_.color = rgb;
    changed();
}

void TextView::setAlignment(int alignment) {
    storage_.modify(0, storage_.length(), [&](TextAttributes& a) { a.paragraph.alignment = alignment; });
    typing_.paragraph.alignment = alignment;
    changed();
}

int TextView::alignment() const {
    return storage_.length() ? storage_.attributesAt(selection_.location).paragraph.alignment
                             : typing_.paragraph.alignment;
}

// With a caret only typing_ changes, so the command shows in the next text inserted. f works from
// the attributes it is handed, so a relative change starts from each one's own value. The frame is
// neither fitted nor redrawn here.
template <class F> void TextView::modifySelection(F f) {
    if (selection_.length) storage_.modify(selection_.location, selection_.length, f);
    f(typing_);
    changed();
}

void TextView::changeFont(const FontManager& m) {
    modifySelection([&](TextAttributes& a) {
        a.fontName = m.convertFontName(a.fontName);
        a.fontSize = m.convertFontSize(a.fontSize);
    });
}

void TextView::setSelectionColor(const Color* c) {
    RGBColor rgb = rgbOf(c);
    modifySelection([&](TextAttributes& a) { a.color = rgb; });
}

void TextView::underline() {
    // The new state is settled once, from the start of the selection, and then set throughout. A
    // mixed selection thus becomes uniform; flipping inside the lambda would only swap its parts.
    bool on = !(selection_.length ? storage_.attributesAt(selection_.location) : typing_).underline;
    modifySelection([&](TextAttributes& a) { a.underline = on; });
}

// Moves one step up and stops at 1, so text at -1 goes to 0 first and to 1 on the next call.
// subscript() mirrors this down to -1.
void TextView::superscript() { modifySelection([](TextAttributes& a) { a.superscript = std::min(1, a.superscript + 1); }); }
void TextView::subscript() { modifySelection([](TextAttributes& a) { a.superscript = std::max(-1, a.superscript - 1); }); }
void TextView::unscript() {
    modifySelection([](TextAttributes& a) {
        a.superscript = 0;
        a.baselineOffset = 0;
    });
}

void TextView::setSelectionAlignment(int alignment) {
    // A caret still has to reach its paragraph, so the range handed to setParagraph is at least
    // one long.
    size_t len = std::max<size_t>(selection_.length, 1);
    // The whole paragraph style is copied from the start of the selection and set on the range, so
    // its other paragraph settings go along with the alignment.
    ParagraphStyle p = (storage_.length() ? storage_.attributesAt(selection_.location) : typing_).paragraph;
    p.alignment = alignment;
    storage_.setParagraph(selection_.location, len, p);
    typing_.paragraph.alignment = alignment;
    changed();
}

void TextView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // The container follows the frame only in the tracked directions, and is set only when it
    // differs, because setContainerSize drops the layout. A mere move therefore keeps the cached
    // layout. The callback runs last and sees the new frame and container.
    Size c = container_;
    if (widthTracksView) c.width = frame.size.width;
    if (heightTracksView) c.height = frame.size.height;
    if (!(c == container_)) setContainerSize(c);
    if (onFrameChange) onFrameChange(this);
}

void TextView::setFrameSize(Size size) {
    setFrame(Rect(frame().origin.x, frame().origin.y, size.width, size.height));
}

// A container at the default 1e6 or wider is passed on as 0. The constructor leaves container_ at
// that default even when given a frame; only setFrame or setContainerSize narrows it.
float TextView::layoutWidth() const {
    return container_.width >= 1e6f ? 0 : container_.width;
}

// Builds the layout on first use and keeps it until invalidate(). The reference dies with the next
// changed() or container change, so it must not be held across an edit.
const TextLayout& TextView::layout() const {
    if (!layout_) layout_ = std::make_unique<TextLayout>(TextLayout::layout(storage_, layoutWidth(), &typing_));
    return *layout_;
}

void TextView::sizeToFit() {
    Size used = usedSize();
    Rect f = frame();
    Size s = f.size;
    // The maximum is applied first and the minimum last, so the minimum wins if the two conflict.
    // Used width 139 with limits 50 and 100 gives 100.
    if (horizontallyResizable) s.width = std::max(minSize.width, std::min(used.width + 1, maxSize.width));
    if (verticallyResizable) s.height = std::max(minSize.height, std::min(used.height, maxSize.height));
    if (s == f.size) return;
    // The top stays where it is: the text grows downwards.
    setFrame(Rect(f.origin.x, f.origin.y + f.size.height - s.height, s.width, s.height));
}

// Paints in layers: background, selection band, text, caret; the band would hide the text if it
// came later. Band and caret appear only while the view is first responder. Layout positions count
// down from the top and the view's count up, hence the subtractions from top.
void TextView::drawRect(const Rect& rect) {
    (void)rect;
    PSContext* ctx = PSContext::current();
    if (!ctx) return;
    Rect b = bounds();
    if (drawsBackground) {
        ctx->setgray(1);
        ctx->rectfill(b.origin.x, b.origin.y, b.size.width, b.size.height);
    }
    const float top = b.origin.y + b.size.height;
    const bool focused = window() && window()->firstResponder() == this;
    if (focused && selection_.length > 0) {
        // The selected characters on a light grey band, line by line.
        const size_t from = selection_.location, to = from + selection_.length;
        ctx->setgray(0.8f);
        for (const TextLine& line : layout().lines()) {
            // The part of the selection on this line: 5 to 12 against a line of 10 units from 8
            // gives 8 to 12. Lines outside the selection give a >= z and are skipped.
            const size_t a = std::max(from, line.start), z = std::min(to, line.start + line.length);
            if (a >= z) continue;
            const float x0 = layout().caretPosition(storage_, a).x;
            // At the line's end the line width is used, since that index can also be the start of
            // the next line. The extra 2 keeps a band visible where the line has no width, as on
            // an empty line.
            const float x1 = z < line.start + line.length ? layout().caretPosition(storage_, z).x : std::max(line.width, x0 + 2);
            ctx->rectfill(b.origin.x + x0, top - line.top - line.height, std::max(x1 - x0, 1.0f), line.height);
        }
    }
    layout().draw(*ctx, b.origin.x, top);
    if (focused && selection_.length == 0) {
        Point c = layout().caretPosition(storage_, selection_.location);
        // The caret takes its height from the character before it, the same one that sets the
        // typing attributes of a caret.
        const TextAttributes& a = storage_.length() ? storage_.attributesAt(selection_.location ? selection_.location - 1 : 0) : typing_;
        Ref<Font> f = Font::fontWithName(a.fontName, a.fontSize);
        ctx->setgray(0);
        // The descender counts as negative: ascender 9 and descender -3 give a bar 12 high that
        // starts 3 below the baseline.
        ctx->rectfill(b.origin.x + c.x, top - c.y + f->descender(), 1, f->ascender() - f->descender());
    }
}

void TextView::edited() {
    // The old frame is kept because a shrinking view uncovers part of it; the union redraws that
    // area as well. The superview does the drawing, since frames are in its coordinates and it
    // paints what lies beneath.
    Rect old = frame();
    sizeToFit();
    if (View* sup = superview()) sup->displayRect(unionRect(old, frame()));
    else if (window()) display();
}

void TextView::didChangeText() {
    changed();
    edited();
}

bool TextView::resignFirstResponder() {
    // resigning_ stops a second notice when the delegate, while being told, moves the keyboard
    // again. The Ref keeps the view alive if the delegate lets go of it, as resigning_ is still
    // written afterwards.
    if (delegate_ && !resigning_) {
        resigning_ = true;
        Ref<View> keep(this);
        delegate_->textDidEndEditing(this);
        resigning_ = false;
    }
    return true;
}

void TextView::deleteBackward() {
    if (selection_.length == 0) {
        if (selection_.location == 0) return;
        size_t n = 1;
        const std::u16string& s = storage_.string();
        // A low surrogate before the caret means the character takes two units, and both must go
        // or half a pair would remain. For U+1F600, stored as D83D DE00, a caret at 2 selects {0,
        // 2}.
        if (selection_.location >= 2 && s[selection_.location - 1] >= 0xDC00 && s[selection_.location - 1] < 0xE000) n = 2;
        selection_ = {selection_.location - n, n};
    }
    storage_.replace(selection_.location, selection_.length, u"");
    selection_.length = 0;
    changed();
}

void TextView::deleteForward() {
    if (selection_.length == 0) {
        if (selection_.location >= storage_.length()) return;
        selection_.length = 1;
    }
    storage_.replace(selection_.location, selection_.length, u"");
    selection_.length = 0;
    changed();
}

// Key codes and characters are both tested, so either is enough to recognise a key. The Shift
// branch has to come before the plain arrows, which would otherwise collapse the selection.
// Branches that handle the key reach edited() at the end, except for Shift selection and the end
// of field editing.
void TextView::keyDown(const Event& e) {
    if (!editable) return;
    if (e.modifierFlags & CommandKeyMask) return;
    const int k = e.keyCode;
    const std::string& c = e.characters;
    auto ends = [&]() {
        if (Window* w = window()) w->makeFirstResponder(w);
    };
    if (k == Qt::Key_Return || k == Qt::Key_Enter || c == "\r" || c == "\n") {
        if (fieldEditor) return ends();
        insertText("\n");
    } else if (k == Qt::Key_Tab || c == "\t") {
        if (fieldEditor) return ends();
        insertText("\t");
    } else if (k == Qt::Key_Backspace || c == "\b" || c == "\x7f") {
        deleteBackward();
    } else if (k == Qt::Key_Delete) {
        deleteForward();
    } else if ((e.modifierFlags & ShiftKeyMask) &&
               (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Home || k == Qt::Key_End)) {
        // Shift moves the selection's free end; the other end stays.
        const size_t end = selection_.location + selection_.length;
        // The anchor is trusted only while it is one end of the selection; after a click or an
        // edit it may match neither, and the start is taken. From a caret at 5, Shift-Left gives
        // {4, 1}, and again {3, 2}, with the anchor staying at 5.
        if (selectionAnchor_ != selection_.location && selectionAnchor_ != end) selectionAnchor_ = selection_.location;
        size_t moving = selectionAnchor_ == selection_.location ? end : selection_.location;
        if (k == Qt::Key_Left) moving = moving ? moving - 1 : 0;
        else if (k == Qt::Key_Right) moving = std::min(moving + 1, storage_.length());
        else moving = k == Qt::Key_Home ? 0 : storage_.length();
        selection_ = {std::min(moving, selectionAnchor_), moving > selectionAnchor_ ? moving - selectionAnchor_
                                                                                    : selectionAnchor_ - moving};
        if (View* sup = superview()) sup->displayRect(frame());
        selectionDidChange();
        return;
    } else if (k == Qt::Key_Left) {
        // With a selection, Left collapses it to its start and Right to its end, without a further
        // step: {4, 3} goes to 4 or 7.
        size_t at = selection_.length ? selection_.location : (selection_.location ? selection_.location - 1 : 0);
        selection_ = {at, 0};
    } else if (k == Qt::Key_Right) {
        size_t at = selection_.location + (selection_.length ? selection_.length : 1);
        selection_ = {std::min(at, storage_.length()), 0};
    } else if (k == Qt::Key_Home) {
        selection_ = {0, 0};
    } else if (k == Qt::Key_End) {
        selection_ = {storage_.length(), 0};
    } else if (!c.empty() && static_cast<unsigned char>(c[0]) >= 0x20 && c != "\x7f") {
        // The cast to unsigned char in the test above lets UTF-8 text through: its lead bytes,
        // such as 0xC3, would be negative in a signed char and fail the comparison.
        insertText(c);
    } else {
        return;
    }
    edited();
    selectionDidChange();
}

void TextView::mouseDown(const Event& e) {
    if (!selectable && !editable) return;
    Rect b = bounds();
    // Turns a window point into a text index. The layout measures from the top, so y is turned
    // over: with bounds 100 high from 0, a point at 70 lies 30 down.
    auto indexAt = [&](Point windowPoint) {
        Point p = convertPointFromView(windowPoint, nullptr);
        return layout().characterIndexAt(storage_, {p.x - b.origin.x, b.origin.y + b.size.height - p.y});
    };
    const size_t anchor = indexAt(e.location);
    setSelectedRangeQuietly({anchor, 0});
    if (e.clickCount == 2) {
        // A double click selects the word under it.
        const std::u16string& s = storage_.string();
        // Underscore and apostrophe count as parts of a word, so "don't" is selected whole.
        auto inWord = [&](size_t i) {
            const QChar c(s[i]);
            return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('\'');
        };
        // Both ends start at the click and move outwards, with to one past the last letter. In "a
        // cat", a click at 3 gives from 2 and to 5, so {2, 3}. Away from any word the range stays
        // empty.
        size_t from = std::min(anchor, s.size()), to = from;
        while (from > 0 && inWord(from - 1)) --from;
        while (to < s.size() && inWord(to)) ++to;
        setSelectedRangeQuietly({from, to - from});
    }
    Window* w = window();
    if (w && w->firstResponder() != this) w->makeFirstResponder(this);
    // The view draws no background: what lies under it is drawn first.
    auto redraw = [this] {
        if (View* sup = superview()) sup->displayRect(frame());
        else display();
    };
    if (w) redraw();
    // The drag selects from the press to the mouse, until the release; a double click
    // keeps its word.
    while (w) {
        // Tracks the mouse here until the release instead of returning between events. A double
        // click also takes its events up to the release, but leaves the selection alone.
        std::optional<Event> next = w->nextEvent(LeftMouseDraggedMask | LeftMouseUpMask);
        if (!next) break;
        if (e.clickCount == 2) {
            if (next->type == EventType::LeftMouseUp) break;
            continue;
        }
        size_t i = indexAt(next->location);
        // The press stays fixed and the range is ordered around it, so dragging backwards works:
        // anchor 7 and mouse at 3 give {3, 4}. The release point is applied too before the loop
        // ends.
        setSelectedRangeQuietly({std::min(anchor, i), anchor > i ? anchor - i : i - anchor});
        redraw();
        if (next->type == EventType::LeftMouseUp) break;
    }
    selectionDidChange();
}

namespace {
// The Ref in the map keeps each editor alive between uses; callers receive a plain pointer and do
// not own it.
std::map<Window*, Ref<TextView>>& windowEditors() {
    static std::map<Window*, Ref<TextView>> editors;
    return editors;
}
}  // namespace

TextView* TextView::fieldEditorForObject(Window* window, bool create, Object* client) {
    if (!window) return nullptr;
    // The supplier is asked on every call, even when the window already has an editor of its own.
    // Its null answer falls through to the map, where the client plays no part: the window's
    // clients share one editor.
    if (auto* s = dynamic_cast<FieldEditorSupplier*>(window->delegate()))
        if (TextView* fe = s->windowWillReturnFieldEditorToObject(window, client)) return fe;
    auto& editors = windowEditors();
    auto it = editors.find(window);
    if (it != editors.end()) return it->second.get();
    if (!create) return nullptr;
    Ref<TextView> fe = make<TextView>(Rect());
    fe->fieldEditor = true;
    fe->editable = fe->selectable = true;
    editors[window] = fe;
    return fe.get();
}

void TextView::endEditingFor(Window* window, Object* client) {
    (void)client;
    if (!window) return;
    // The client is not consulted: whichever text view holds the keyboard gives it up, field
    // editor or not.
    if (dynamic_cast<TextView*>(window->firstResponder())) window->makeFirstResponder(window);
}

// Draws the text alone, without background, selection or caret. It uses the frame where drawRect
// uses the bounds, so the context must be in the superview's coordinates.
void TextView::drawInto(PSContext& ctx) const {
    Rect f = frame();
    layout().draw(ctx, f.origin.x, f.origin.y + f.size.height);
}

}  // namespace kit
