/*
 * Keeps a text as RTF bytes and loads, changes, lays out, draws and archives it. The work is done
 * in hidden text views shared by the text graphics: RTF goes in, a method acts on it, and RTF is
 * read back, so a view's contents last just until the next method borrows it. For drawing,
 * layoutHere() gets a layout from a cache keyed by RTF and width and keeps it in laidOut_.
 * prepareToDrawOnThreads() has to do this on the main thread before band threads call draw(),
 * which then merely read it.
 */
#include "model/TextGraphic.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unordered_map>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/DrawStatus.h"
#include "platform/appkit/CodePages.h"
#include "platform/appkit/FontManager.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/RTFReader.h"
#include "platform/appkit/TextView.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

// The number is the archive version that initWithCoder() branches on. A change to the stored
// layout needs a higher number and a branch for the older one.
KIT_DEFINE_ARCHIVABLE_CLASS(TextGraphic, Graphic, 420)

struct LaidOutText {
    // The RTF and width are kept beside the layout so that layoutHere() can tell whether it still
    // fits the graphic.
    std::string rtf;
    float width;
    kit::TextLayout layout;
};

namespace {

// The first view has a fixed height and serves the layout cache, the second grows with its text
// and serves loading and measuring, the third is scratch space for queries and edits.
kit::TextView* drawTextView = nullptr;
kit::TextView* drawText2View = nullptr;
kit::TextView* tempTextView = nullptr;

// Plain text bytes: UTF-8 when they are valid UTF-8, else Windows 1252.
std::u16string plainText(const std::string& bytes) {
    std::u16string u = kit::utf8ToUtf16(bytes);
    // A replacement character in the result means invalid bytes, unless the input itself contains
    // that character encoded as UTF-8. A lone byte E9, for instance, is not valid UTF-8 and is
    // read again as Windows 1252, where it is é.
    if (u.find(u'\uFFFD') == std::u16string::npos || bytes.find("\xEF\xBF\xBD") != std::string::npos) return u;
    std::u16string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) out.push_back(kit::decodeCodePageByte(1252, b));
    return out;
}

// Most bytes a text file may hold.
constexpr std::size_t kMaxTextFile = 64u << 20;

// The bytes of a regular file of bounded size; nothing (and the reason) when it cannot
// be read.
std::optional<std::string> readTextFile(const std::string& path, std::string* error = nullptr) {
    // A failure is printed and turned into an empty result, so callers test the optional instead
    // of catching. The error string is written just in that case.
    try {
        kit::Bytes bytes = kit::readFile(path, kMaxTextFile);
        return std::string(bytes.begin(), bytes.end());
    } catch (const kit::FileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        if (error) *error = e.reason();
        return std::nullopt;
    }
}

// Laid-out texts by RTF and width, so that redrawing a page does not parse every text again.
class LayoutCache {
public:
    // The bytes of the width are appended to the RTF to form the key, so the same text at two
    // widths has two entries.
    std::shared_ptr<const LaidOutText> get(const std::string& rtf, float width) {
        std::string key = rtf;
        key.append(reinterpret_cast<const char*>(&width), sizeof width);
        auto it = map_.find(key);
        if (it != map_.end()) return it->second;
        // The whole cache is dropped when it is full, with no order of age. Graphics that hold a
        // layout keep it through their shared pointer.
        if (map_.size() >= kEntries || bytes_ + key.size() > kBytes) {
            map_.clear();
            bytes_ = 0;
        }
        bytes_ += key.size();
        // This overwrites the shared draw view, which is one reason the cache is confined to the
        // main thread.
        kit::TextView* v = TextGraphic::drawText();
        v->replaceWithRTF(rtf);
        v->setFrame({0, 0, width, 400});
        auto laidOut = std::make_shared<const LaidOutText>(
            LaidOutText{rtf, width, kit::TextLayout::layout(v->textStorage(), width)});
        map_.emplace(std::move(key), laidOut);
        return laidOut;
    }

private:
    static constexpr std::size_t kEntries = 4096;
    static constexpr std::size_t kBytes = 32u << 20;  // of RTF kept as keys
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, std::shared_ptr<const LaidOutText>> map_;
};

LayoutCache& layoutCache() {
    static LayoutCache cache;
    return cache;
}

kit::Ref<kit::Font> userFont() { return kit::Font::fontWithName("Helvetica", 12); }

}  // namespace

TextGraphic::TextGraphic() { initClassVars(); }
TextGraphic::~TextGraphic() = default;

Graphic* TextGraphic::init() {
    Graphic::init();
    initClassVars();
    setFramed(false);
    return this;
}

TextGraphic* TextGraphic::initEmpty() {
    init();
    return finishedWithInit();
}

// A fixed height makes the view follow its frame; otherwise it grows downwards with the text. The
// width is held in both cases, so lines wrap at the frame.
void TextGraphic::configureTextView(kit::TextView* v, bool fixedHeight) {
    v->widthTracksView = true;
    v->heightTracksView = fixedHeight;
    v->maxSize = {1e6f, 1e6f};
    v->horizontallyResizable = false;
    v->verticallyResizable = !fixedHeight;
    v->drawsBackground = false;
    v->richText = true;
    v->editable = false;
    v->selectable = false;
}

void TextGraphic::initClassVars() {
    // Called from the constructor, init(), the accessors and the archive reader, so repeated calls
    // must cost nothing. Both views are made together, so testing the first is enough.
    if (drawTextView) return;
    drawTextView = new kit::TextView({0, 0, 400, 400});
    configureTextView(drawTextView, true);
    drawText2View = new kit::TextView({0, 0, 400, 400});
    configureTextView(drawText2View, false);
}

kit::TextView* TextGraphic::drawText() {
    initClassVars();
    return drawTextView;
}

kit::TextView* TextGraphic::drawText2() {
    initClassVars();
    return drawText2View;
}

kit::TextView* TextGraphic::tempText() {
    // Made on first use and separately from the other two, so asking for a font or an alignment
    // leaves their contents alone.
    if (!tempTextView) {
        tempTextView = new kit::TextView(kit::Rect());
        tempTextView->richText = true;
    }
    return tempTextView;
}

// Replaces the text but leaves bounds_ as it is; initFromDataIn() adjusts the frame afterwards.
// Null data changes nothing.
TextGraphic* TextGraphic::doInitFromData(const std::string* data) {
    if (!data) return this;
    kit::TextView* t = drawText2();
    if (kit::RTFReader::isRTF(*data)) {
        // RTF is kept byte for byte as it came in, not as the view would write it again.
        richTextData_ = *data;
        t->replaceWithRTF(*data);
    } else {
        // Plain text has no font of its own. Setting one here puts it into the typing attributes
        // that the appended characters take.
        t->selectAll();
        t->setFont(userFont().get());
        t->textStorage().clear();
        t->textStorage().append(plainText(*data), t->typingAttributes());
        richTextData_ = t->RTF();
    }
    // The font at the first character stands for the whole text in font_.
    t->setSelectedRange({0, 0});
    font_ = t->font();
    return this;
}

TextGraphic* TextGraphic::initFromDataIn(const std::string* data, GraphicCanvas* view) {
    // Without a view a page 576 wide is assumed, so the text wraps at 540.
    float pageWidth = view ? view->bounds().size.width : 576;
    init();
    if (data) {
        // The frame too: the view's width is what its text wraps at once it sizes to fit.
        drawText2()->setFrame({0, 0, pageWidth - 36, 400});
        drawText2()->setContainerSize({pageWidth - 36, 1e6f});
        // The width must be set before the text is loaded and measured, and the shared view must
        // still hold this text when its size is read on the next line.
        doInitFromData(data);
        adjustFrameAsNeededInText(view, drawText2());
    }
    return finishedWithInit();
}

bool TextGraphic::initWithContentsOfFileIn(const std::string& path, GraphicCanvas* view, std::string* error) {
    std::optional<std::string> bytes = readTextFile(path, error);
    // An unreadable file still leaves an initialised, empty text; the return value tells the two
    // apart.
    initFromDataIn(bytes ? &*bytes : nullptr, view);
    return bytes.has_value();
}

bool TextGraphic::canInitWithPasteboard(kit::Pasteboard& pasteboard) {
    std::vector<std::string> types = pasteboard.types();
    auto offers = [&](const char* t) { return std::find(types.begin(), types.end(), t) != types.end(); };
    return offers(kit::RTFPboardType) || offers(kit::StringPboardType);
}

bool TextGraphic::initWithPasteboardIn(kit::Pasteboard& pasteboard, GraphicCanvas* view) {
    // RTF is preferred because it keeps the fonts and other attributes that the plain string
    // lacks.
    if (std::optional<std::string> rtf = pasteboard.stringForType(kit::RTFPboardType)) {
        initFromDataIn(&*rtf, view);
        return true;
    }
    std::optional<std::string> text = pasteboard.stringForType(kit::StringPboardType);
    // Leaves before init(), so a pasteboard without usable text does not touch the object.
    if (!text || text->empty()) return false;
    init();
    setTextFontAlignmentView(*text, nullptr, 0, view);
    return true;
}

kit::Rect TextGraphic::reinitWithPasteboard(kit::Pasteboard& pasteboard) {
    std::optional<std::string> data = pasteboard.stringForType(kit::RTFPboardType);
    if (!data) data = pasteboard.stringForType(kit::StringPboardType);
    if (!data) return {};
    doInitFromData(&*data);
    return extendedBounds();
}

TextGraphic* TextGraphic::initRawRTFInAndKeepIt(const std::string& text, GraphicCanvas* view, bool keep) {
    (void)keep;
    init();
    kit::Rect page = view ? view->bounds() : kit::Rect(0, 0, 576, 792);
    // On a page of 612 by 792 this is {36, 628, 540, 128}, with its top 36 below the page's top.
    // Having a size already, the box is not sized from the text's advance in
    // setTextFontAlignmentView().
    bounds_ = {36, page.size.height - 164, page.size.width - 72, 128};
    // Alignment -23 tells the called method to keep the alignment the view already has.
    setTextFontAlignmentView(text, nullptr, -23, view);
    return this;
}

kit::Rect TextGraphic::reinitFromData(const std::string& data) {
    doInitFromData(&data);
    return extendedBounds();
}

bool TextGraphic::reinitFromFile(const std::string& path, kit::Rect* extended) {
    std::optional<std::string> bytes = readTextFile(path);
    // If the file cannot be read the old text stays, and the extended bounds are still reported.
    if (bytes) doInitFromData(&*bytes);
    if (extended) *extended = extendedBounds();
    return bytes.has_value();
}

void TextGraphic::adjustFrameAsNeededInText(GraphicCanvas* view, kit::TextView* text) {
    kit::Rect page = view ? view->bounds() : kit::Rect(0, 0, 576, 792);
    text->sizeToFit();
    kit::Size used = text->usedSize();
    float w = used.width, h = used.height;
    // An empty text measures zero and would leave nothing to click. On a page of 612 by 792 it
    // gets 576 by 396 instead.
    if (w == 0 || h == 0) {
        w = page.size.width - 36;
        h = page.size.height / 2;
        qInfo("Setting text graphic to a nice default size...");
    }
    // A text taller than the page is given the full usable width; the height is cut below when
    // there is a view.
    if (h > page.size.height) w = page.size.width - 36;
    bounds_.size = {w, h};
    // Keeps the box within the page, less 36 across and 18 down, and then centres it. Without a
    // view just the size is set and the origin stays.
    if (view) {
        bounds_.size.width = std::min(bounds_.size.width, page.size.width - 36);
        bounds_.size.height = std::min(bounds_.size.height, page.size.height - 18);
        centerAt({page.size.width / 2, page.size.height / 2});
        view->scrollPointToVisible(bounds_.origin);
    }
    recalcOuterBounds();
}

TextGraphic* TextGraphic::setTextFontAlignmentView(const std::string& text, const kit::Font* f, int alignment,
                                                   GraphicCanvas* view) {
    // The reference type takes a font that is not const, hence the cast. A null font means
    // Helvetica 12.
    font_ = f ? kit::Ref<kit::Font>(const_cast<kit::Font*>(f)) : userFont();
    // A box this small counts as unset. It is made as wide as the text on one line plus 16,
    // limited by the page, and 1.5 times the font size high, which is 18 for 12 points.
    if (bounds_.size.width < 2 || bounds_.size.height < 2) {
        float w = font_->advance(text).x + 16;
        if (view) w = std::min(w, view->bounds().size.width - 36);
        bounds_.size = {w, 1.5f * font_->pointSize()};
    }
    kit::TextView* t = drawText2();
    t->setFont(font_.get());
    t->setFrame(bounds_);
    t->setContainerSize({bounds_.size.width, 1e6f});
    if (alignment != -23) t->setAlignment(alignment);
    // Read before the string is replaced and set again afterwards, so the new characters get the
    // alignment that was asked for or already in force.
    int keepAlignment = t->typingAttributes().paragraph.alignment;
    t->setString(text);
    t->setAlignment(keepAlignment);
    richTextData_ = t->RTF();
    // With a view the box is measured again and centred on the page, so setting the text also
    // moves the graphic.
    if (view) adjustFrameAsNeededInText(view, t);
    recalcOuterBounds();
    return this;
}

TextGraphic* TextGraphic::setTextFontAlignment(const std::string& text, const kit::Font* f, int alignment) {
    DocumentServices* doc = AppServices::shared().mainDocument();
    // The main document's view is passed along if there is one, which brings in the fitting and
    // centring done for a view. With no document the box keeps its place.
    return setTextFontAlignmentView(text, f, alignment, doc ? doc->view() : nullptr);
}

TextGraphic* TextGraphic::setTextAlignment(const std::string& text, int alignment) {
    kit::Ref<kit::Font> f = font();
    return setTextFontAlignment(text, f.get(), alignment);
}

TextGraphic* TextGraphic::setString(const std::string& text) {
    kit::Ref<kit::Font> f = font();
    return setTextFont(text, f.get());
}

std::string TextGraphic::string() const {
    if (!richTextData_) return {};
    kit::TextView* t = drawText2();
    // Borrows the same view that loading and measuring use, so a caller must not count on its
    // contents after asking for the string.
    t->replaceWithRTF(*richTextData_);
    return t->string();
}

kit::Ref<kit::Font> TextGraphic::font() const {
    // Worked out on demand and then kept. initWithCoder() clears font_ so that the first request
    // after reading finds it from the RTF.
    if (!font_ && richTextData_) {
        kit::TextView* t = tempText();
        t->replaceWithRTF(*richTextData_);
        t->setSelectedRange({0, 0});
        font_ = t->font();
    }
    return font_;
}

// Runs a change over the whole text: the RTF is loaded into the scratch view, all of it is
// selected, the method acts, and the result is stored as new RTF. The method must not call font()
// or textAlignment() on a text graphic, since these can reload the same view. An empty text is
// left alone.
void TextGraphic::performTextMethodWith(const std::function<void(kit::TextView&)>& method) {
    if (!richTextData_) return;
    kit::TextView* t = tempText();
    t->replaceWithRTF(*richTextData_);
    t->setFrame(bounds_);
    t->selectAll();
    method(*t);
    t->setSelectedRange({0, 0});
    font_ = t->font();
    richTextData_ = t->RTF();
}

void TextGraphic::changeFont(const kit::Font* f) {
    if (!f) return changeFontWith(kit::FontManager::sharedFontManager());
    std::string name = f->name();
    float size = f->pointSize();
    // Just the name and size of each run are replaced, so colours, underlines and other attributes
    // survive the change.
    performTextMethodWith([&](kit::TextView& t) {
        t.textStorage().modify(0, t.textStorage().length(), [&](kit::TextAttributes& a) {
            a.fontName = name;
            a.fontSize = size;
        });
    });
}

void TextGraphic::changeFontWith(const kit::FontManager& manager) {
    performTextMethodWith([&](kit::TextView& t) { t.changeFont(manager); });
}

int TextGraphic::textAlignment() const {
    if (!richTextData_) return 0;
    kit::TextView* t = tempText();
    t->replaceWithRTF(*richTextData_);
    t->setSelectedRange({0, 0});
    return t->alignment();
}

void TextGraphic::setTextAlignment(int alignment) {
    performTextMethodWith([&](kit::TextView& t) { t.setAlignment(alignment); });
}

void TextGraphic::setTextColor(const kit::Color* c) {
    performTextMethodWith([&](kit::TextView& t) { t.setTextColor(c); });
}

void TextGraphic::acceptColorAtPoint(const kit::Color* c, kit::Point p) {
    if (hit(p)) setTextColor(c);
}

float TextGraphic::baseline() const {
    kit::Ref<kit::Font> f = font();
    if (!f) return 0;
    return bounds_.origin.y + bounds_.size.height + f->ascender();
}

void TextGraphic::moveBaselineTo(const kit::Point* p) {
    kit::Ref<kit::Font> f = font();
    if (!p || !f) return;
    // Solves the sum in baseline() for the origin, so that asking for the baseline afterwards
    // gives p->y.
    bounds_.origin.y = p->y - f->ascender() - bounds_.size.height;
    recalcOuterBounds();
}

bool TextGraphic::writeRTFToText(kit::TextView* view) const {
    if (!view) return false;
    kit::TextStorage& out = view->textStorage();
    if (richTextData_) {
        // If the RTF cannot be read, this storage stays empty and the output gets just the line
        // break.
        kit::TextStorage in;
        try {
            in = kit::RTFReader::read(*richTextData_);
        } catch (const kit::RTFError&) {
        }
        // Copied run by run so that each stretch keeps its own attributes behind the text already
        // in the view.
        for (const auto& r : in.runs()) out.append(std::u16string_view(in.string()).substr(r.start, r.length), r.attributes);
    }
    // The line break takes the attributes of the last character, so it does not start a new style;
    // in an empty storage position 0 is asked for.
    out.append(u"\n", out.attributesAt(out.length() ? out.length() - 1 : 0));
    return true;
}

void TextGraphic::writeRTFToData(std::string& data) const {
    if (richTextData_) data += *richTextData_;
}

void TextGraphic::writeASCIIToData(std::string& data) const {
    if (!richTextData_) return;
    data += string();
    data.push_back('\n');
}

std::string TextGraphic::title() const {
    return kit::localized("tamberLibOperations", "Text") + ":" + formattedTitle(string());
}

void TextGraphic::setRotation(float degrees) {
    (void)degrees;
    // The angle is ignored and the flag cleared, so a text graphic does not become rotated through
    // this call.
    g2Flags_ &= ~G2Flags::rotationSet;
}

void TextGraphic::setLink(DataLink* link) {
    link_ = link;
    mightBeLinked_ = true;
}

bool TextGraphic::onMainThread() {
    // Without an application object any thread counts as the main one, so tools that run without
    // Qt's application can still lay out text.
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The layout of the text as it is now, kept from the last one while the RTF and width stay.
// Main thread only.
const kit::TextLayout* TextGraphic::layoutHere() {
    // No layout while the text is being edited or when there is none; draw() treats a null answer
    // as nothing to show.
    if (fe_ || !richTextData_) return nullptr;
    const float width = bounds_.size.width;
    // The text is compared as a whole, so methods that store new RTF need not reset laidOut_.
    // Moving the graphic keeps the layout, as the origin is not part of the test.
    if (!laidOut_ || laidOut_->width != width || laidOut_->rtf != *richTextData_)
        laidOut_ = layoutCache().get(*richTextData_, width);
    return &laidOut_->layout;
}

namespace {
// Qt makes the tables it blends glyphs with on first use: made here, on this thread, before
// band threads draw texts all at once.
void readyGlyphBlending() {
    // A function-local static runs its initialiser once, so the small test image is drawn on the
    // first call and later calls cost nothing.
    static const bool ready = [] {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        kit::PainterContext ctx(&image, 1.0, true);
        kit::ScopedContext focus(&ctx);
        ctx.selectfont("Helvetica", 6);
        ctx.moveto(1, 2);
        ctx.show("a");
        ctx.end();
        return true;
    }();
    (void)ready;
}
}  // namespace

bool TextGraphic::prepareToDrawOnThreads() {
    readyGlyphBlending();
    // Called for its effect on laidOut_, which draw() reads on the other threads.
    layoutHere();
    return true;
}

bool TextGraphic::draw() {
    if (fe_ || !richTextData_) return true;
    // The layout cache and its text view belong to the main thread; the band threads draw
    // the layout made for them.
    const kit::TextLayout* layout = onMainThread() ? layoutHere() : laidOut_ ? &laidOut_->layout : nullptr;
    if (!layout) return true;
    // In status 1 the border is drawn after the text instead, at the end of this method.
    if (isFramed() && DrawStatus != 1) drawBorder();
    kit::PSContext& ctx = kit::currentContext();
    // The text shows inside its box: what does not fit is hidden, as the box is what is
    // redrawn and hit.
    if (ctx.isDrawingToScreen()) {
        // The layout is placed by its top left corner, and y grows upwards, so the top is the
        // origin plus the height.
        layout->drawClipped(ctx, bounds_.origin.x, bounds_.origin.y + bounds_.size.height, bounds_);
    } else {
        // The clip must not outlast the text, so the graphics state is saved around it.
        ctx.gsave();
        ctx.rectclip(bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height);
        layout->draw(ctx, bounds_.origin.x, bounds_.origin.y + bounds_.size.height);
        ctx.grestore();
    }
    if (DrawStatus == 1) {
        if (isFramed()) {
            drawBorder();
        } else {
            // A text without a border gets a thin grey outline in this status, so its box can be
            // seen.
            ctx.gsave();
            ctx.setlinewidth(1);
            ctx.setgray(2.0f / 3.0f);
            ctx.rectstroke(bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height);
            ctx.grestore();
        }
    }
    return true;
}

void TextGraphic::drawBorder() {
    kit::PSContext& ctx = kit::currentContext();
    ctx.gsave();
    ctx.setlinewidth(linewidth_);
    float r = 0, g = 0, b = 0;
    // With no border colour set the values stay 0, which is black.
    if (borderColor_) borderColor_->getRGB(&r, &g, &b);
    ctx.setrgbcolor(r, g, b);
    // The border stands 5 outside the box on the left and at the top and lies on it at the right
    // and bottom. extendedBounds() must grow by the same amounts, or parts of the border would be
    // left behind on redrawing.
    ctx.rectstroke(bounds_.origin.x - 5, bounds_.origin.y, bounds_.size.width + 5, bounds_.size.height + 5);
    ctx.grestore();
}

kit::Rect TextGraphic::extendedBounds() const {
    kit::Rect e = Graphic::extendedBounds();
    if (isFramed()) {
        // A framed box {100, 100, 200, 50} grows by this step to {95, 100, 205, 55}, on top of
        // what the base class adds.
        e.origin.x -= 5;
        e.size.width += 5;
        e.size.height += 5;
    }
    return e;
}

// ---- Archive ------------------------------------------------------------------------------

void TextGraphic::encodeWithCoder(kit::Archiver& coder) const {
    Graphic::encodeWithCoder(coder);
    int n = richTextData_ ? static_cast<int>(richTextData_->size()) : 0;
    char linked = mightBeLinked_ ? 1 : 0;
    // The length goes first because the reader needs it to size its buffer. Five bytes are then
    // written as one "[5c]" array; an empty text writes no array.
    coder.encode("ic", n, linked);
    if (n) coder.encode("[" + std::to_string(n) + "c]", richTextData_->data());
}

void TextGraphic::initWithCoder(kit::Unarchiver& coder) {
    Graphic::initWithCoder(coder);
    const int v = coder.versionForClassName("TextGraphic");
    if (v < 1) coder.fail("a text graphic of version " + std::to_string(v) + " (an older text object) cannot be read");
    int n = 0;
    char linked = 0;
    // The place of the linked flag depends on the version: from 400 on it stands beside the
    // length, from 301 to 399 it follows the text, and before that it is absent and stays 0.
    // Reading it in the wrong place would shift all that follows.
    if (v >= 400) coder.decode("ic", &n, &linked);
    else coder.decode("i", &n);
    if (n < 0) coder.fail("a negative RTF length (" + std::to_string(n) + ")");
    // The length is checked before the buffer is made, and after the test for negative values,
    // which would turn huge when converted.
    coder.checkCount(static_cast<std::size_t>(n), 1);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    if (n) coder.decode("[" + std::to_string(n) + "c]", bytes.data());
    if (v >= 301 && v < 400) coder.decode("c", &linked);
    mightBeLinked_ = linked != 0;
    // An empty text reads back empty.
    if (n) richTextData_ = std::move(bytes);
    else richTextData_.reset();
    // Texts up to version 319 are read without a frame, whatever the base class restored.
    if (v <= 319) setFramed(false);
    // A font from before the reading would belong to another text; font() finds the new one when
    // asked.
    font_ = nullptr;
    initClassVars();
}

bool TextGraphic::isEqual(const kit::Object* other) const {
    if (!Graphic::isEqual(other)) return false;
    // The cast is valid just for another TextGraphic, so it has to come after the base class
    // comparison has passed.
    auto* o = static_cast<const TextGraphic*>(other);
    return o->richTextData_ == richTextData_ && o->mightBeLinked_ == mightBeLinked_;
}

}  // namespace pellum
