// Pattern: the archive of every version, the procedure text and the library folders.
#include "panels/Pattern.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <vector>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "app/AppTamberDesign.h"
#include "app/DocumentVellix.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/PatternLibrary.h"
#include "panels/PatternSpitOutView.h"
#include "model/BitSwap.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/List.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/SafeNames.h"
#include "platform/foundation/String.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/PSWriter.h"

namespace pellum {

// Turns a named list of tile graphics into a pattern that can be painted, archived and found by
// name. Painting goes through set(), which defines the pattern in the current context when needed
// and then makes it the paint; the definition replays the tile graphics, while createProcedure()
// builds a PostScript text from the same fields for the archive. The library is one table shared
// by the process, filled from four folders on first use, and its files pass through the archive
// code, which checks names, numbers and classes. Palette and documents join in through hooks, and
// two adapter objects hand the library to the canvas and the graphics.
KIT_DEFINE_ARCHIVABLE_CLASS(Pattern, kit::Object, 400)

namespace {

const char* kProcessName = "Pellum";

// An unset and an empty XDG_DATA_HOME are treated alike: both fall back to .local/share under the
// home folder, giving for example ~/.local/share/Pellum.
std::string userLibraryDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base = (xdg && *xdg) ? std::string(xdg) : QDir::homePath().toStdString() + "/.local/share";
    return base + "/Pellum";
}

// The folder getters answer an empty string when they have no folder, so an empty path has to
// count as "not a directory" here.
bool isDirectory(const std::string& path) { return !path.empty() && QFileInfo(QString::fromStdString(path)).isDir(); }

std::string tl(const char* key) { return kit::localized("tamberLib", key); }

// A name for a message: control characters shown as "?", at most 64 bytes.
std::string printable(const std::string& name) {
    // Cutting comes first, so a very long name costs no more than 64 steps.
    std::string out = name.substr(0, 64);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    // The cast to unsigned char above matters: where char is signed, the bytes of UTF-8 letters
    // are negative, would compare below 32 and would all turn into "?".
    return out;
}

// Searches the graphic and then its subgraphics to any depth, stopping at the first hit. A
// matching name alone is not enough: the graphic must also have usePattern() on.
bool usesPattern(const Graphic* g, const std::string& name) {
    if (g->usePattern() && g->patternName() == name) return true;
    for (const auto& m : g->subGraphics())
        if (usesPattern(m.get(), name)) return true;
    return false;
}

// Every open document's pages let go of the pattern; a page that used it is redrawn.
bool okToDeletePatternNamedInDocuments(const std::string& name) {
    for (kit::Window* w : AppTamberDesign::windowsLastFirst()) {
        auto* doc = dynamic_cast<DocumentVellix*>(AppTamberDesign::documentInWindow(w));
        if (!doc) continue;
        for (const auto& page : doc->pageList()) {
            bool used = false;
            for (const auto& g : page->glist()) {
                // The question must come before patternWillBeRemoved(), which may change what the
                // graphic answers. The call stands left of the "||" so that it runs for each
                // graphic, and one hit keeps the flag set for the whole page.
                used = usesPattern(g.get(), name) || used;
                g->patternWillBeRemoved(name);
            }
            if (used) {
                page->tellAllGraphicsToRedisplay();
                page->cleanUpDirt();
            }
        }
    }
    // Nothing in here refuses, so with this function as the hook a removal is not stopped at this
    // point.
    return true;
}

// Adapts the canvas's PatternLibrary interface, which knows plain objects, to the Pattern class.
// Each object passed in is cast first; one of another class gives false, an empty name, null or no
// action, according to the method.
class Library : public PatternLibrary {
public:
    kit::Ref<kit::Object> patternForName(const std::string& name) override {
        return kit::Ref<kit::Object>(Pattern::patternForName(name));
    }
    bool addPattern(kit::Object* pattern) override {
        auto* p = kit::cast<Pattern>(pattern);
        return p && Pattern::addPattern(p);
    }
    std::string nameOfPattern(const kit::Object* pattern) const override {
        // The const_cast only serves kit::cast, which is given a non-const pointer; the pattern is
        // just read.
        auto* p = kit::cast<Pattern>(const_cast<kit::Object*>(pattern));
        return p ? p->patternName() : std::string();
    }
    void initProcInServer(kit::Object* pattern) override {
        if (auto* p = kit::cast<Pattern>(pattern)) p->initProcInServer();
    }
    void setInitialized(kit::Object* pattern, bool flag) override {
        if (auto* p = kit::cast<Pattern>(pattern)) p->setInitialized(flag);
    }
    kit::Object* checkPattern(kit::Object* pattern) override {
        auto* p = kit::cast<Pattern>(pattern);
        return p ? Pattern::checkPattern(p) : nullptr;
    }
};

// The counterpart of Library for the graphics: it finds a pattern by name and sets it, or reads
// one from a pasteboard.
class Services : public PatternServices {
public:
    void setPatternNamedImpl(const std::string& name) override {
        // An unknown name does nothing, so the context keeps the paint it had.
        if (Pattern* p = Pattern::patternForName(name)) p->set();
    }
    kit::Ref<kit::Object> readPatternFromPasteboard(kit::Pasteboard& pasteboard) override {
        return Pattern::readPatternFromPasteboard(pasteboard);
    }
};

}  // namespace

Pattern::Pattern() = default;

Pattern* Pattern::initPatternNameBboxTilingTypeXStepYStepAndGraphics(const std::string& name, const float* bbox,
                                                                     int tilingType, float xStep, float yStep,
                                                                     kit::Ref<kit::Array> graphics) {
    name_ = name;
    setBBox(bbox);
    // Only two bits are kept, the same width the flag word gives this field; a value of 5 would be
    // stored as 1.
    tilingType_ = tilingType & 3;
    paintType_ = 1;
    xStep_ = xStep == 0 ? 0.1f : xStep;
    yStep_ = yStep == 0 ? 0.1f : yStep;
    graphics_ = graphics ? std::move(graphics) : kit::Array::array();
    // Must stay last: the procedure text is made from the name, box, steps and graphics set above,
    // and getCode() draws the graphics list.
    createProcedure();
    return this;
}

// Each graphic is copied in turn and the copy is set up through the normal initializer. Name, box,
// tiling and steps carry over; the other fields start afresh, so the copy has XUID 0, storage code
// 0, paint type 1 and a procedure text of its own.
kit::Ref<Pattern> Pattern::deepCopy() const {
    auto list = kit::Array::array();
    for (const auto& o : graphics_->objects())
        if (auto* g = kit::cast<Graphic>(o.get())) list->addObject(g->deepCopy());
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(name_, bbox_.data(), tilingType_, xStep_, yStep_, list);
    return p;
}

void Pattern::setPatternName(const std::string& name) {
    // Setting the same name again skips the costly rebuild. An empty name on a new pattern does
    // not take this way out, so its procedure still gets built.
    if (name == name_ && !name_.empty()) return;
    name_ = name;
    // The name is written into the last line of the procedure text, so the text has to follow a
    // change of name.
    createProcedure();
}

void Pattern::setTilingType(int t) {
    tilingType_ = t & 3;
    createProcedure();
}

// Packs five fields from the low bit up: paint type in bits 0-1, tiling type in 2-3, initialized
// in 4, cantOverwrite in 5, storage place in 6-8. Paint 1, tiling 2, initialized and place 3 give
// 1 + 8 + 16 + 192 = 217.
std::uint32_t Pattern::patFlags() const {
    return static_cast<std::uint32_t>(paintType_ & 3) | static_cast<std::uint32_t>(tilingType_ & 3) << 2 |
           (initialized_ ? 1u << 4 : 0u) | (cantOverwrite_ ? 1u << 5 : 0u) |
           static_cast<std::uint32_t>(whereStored_ & 7) << 6;
}

// The exact reverse of patFlags(): 217 gives back paint 1, tiling 2, initialized, not
// cantOverwrite and place 3. The two must change together. Bits above 8 are ignored, and the
// procedure text is not rebuilt.
void Pattern::setPatFlags(std::uint32_t w) {
    paintType_ = static_cast<int>(w & 3);
    tilingType_ = static_cast<int>((w >> 2) & 3);
    initialized_ = (w >> 4) & 1;
    cantOverwrite_ = (w >> 5) & 1;
    whereStored_ = static_cast<int>((w >> 6) & 7);
}

// Lends the graphics list to the renderer, takes the EPS of a rectangle as large as the box, and
// cuts the drawing code out with filteredStringFromData().
std::string Pattern::getCode() const {
    // The tile graphics drawn by the renderer at their stored places, as EPS of the tile.
    const float width = bbox_[2] - bbox_[0], height = bbox_[3] - bbox_[1];
    kit::Ref<PatternSpitOutView> renderer = PatternSpitOutView::renderer();
    for (const auto& o : graphics_->objects())
        if (auto* g = kit::cast<Graphic>(o.get())) g->changeOverSample(false);
    renderer->setGraphicsNoBoxGraphic(graphics_.get());
    kit::Bytes eps;
    try {
        eps = renderer->dataWithEPSInsideRect(kit::Rect(0, 0, width, height));
    } catch (...) {
        // The list is taken back on failure as well as on success, so the renderer is not left
        // holding this pattern's graphics when the exception travels on.
        renderer->setGraphicsNoBoxGraphic(nullptr);
        throw;
    }
    renderer->setGraphicsNoBoxGraphic(nullptr);
    return filteredStringFromData(std::string(eps.begin(), eps.end()));
}

// Cuts out the text between the marker line and the trailer. With "%%EndSetup", a newline, "AB", a
// newline and "%%Trailer", start becomes 0 + 10 + 1 = 11, the trailer is found at 14, end drops to
// 13 and "AB" is left.
std::string Pattern::filteredStringFromData(const std::string& eps) {
    // From the end of the set-up (our writer's page set-up, which opens the page's
    // graphics state) to the trailer.
    std::size_t start = eps.find("%%EndSetup");
    std::size_t markerLength = 10;
    // The second marker is only tried when the first is missing. Each length is that of its marker
    // text, and both change together.
    if (start == std::string::npos) {
        start = eps.find("%%BeginPageSetup");
        markerLength = 16;
    }
    // Text with neither marker is returned whole.
    if (start == std::string::npos) return eps;
    // The extra 1 steps over the line end behind the marker; the check below catches a marker that
    // ends the text, where that step would lead past the end.
    start += markerLength + 1;
    if (start > eps.size()) return {};
    std::size_t end = eps.find("%%Trailer", start);
    if (end == std::string::npos) end = eps.size();
    // Drops the line end before the trailer. The guard keeps end from falling below start, and an
    // empty span gives an empty string.
    if (end > start) --end;
    return end > start ? eps.substr(start, end - start) : std::string();
}

const QImage& Pattern::image() {
    if (!image_.isNull()) return image_;
    // Twice the points, for sharp screens.
    image_ = QImage(56, 56, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    const bool wasInitialized = initialized_;
    // Clearing the flag makes set() define the pattern in this temporary context. The old value is
    // put back afterwards, because a definition made here says nothing about other contexts.
    initialized_ = false;
    {
        kit::PainterContext ctx(&image_, 2.0, true, 1.0);
        kit::ScopedContext focus(&ctx);
        ctx.PSInit();
        ctx.setgray(1);
        ctx.rectfill(0, 0, 28, 28);
        ctx.gsave();
        set();
        // Paints the 28 x 28 area with the pattern; the gsave and grestore around it keep the
        // pattern from remaining the paint when the frame is stroked.
        ctx.rectfill(0, 0, 28, 28);
        ctx.grestore();
        ctx.setgray(0);
        ctx.setlinewidth(1);
        ctx.rectstroke(0.5f, 1.5f, 26.0f, 26.0f);
        ctx.end();
    }
    initialized_ = wasInitialized;
    // Set once drawn: the context does the scaling.
    image_.setDevicePixelRatio(2.0);
    return image_;
}

// Writes the pattern dictionary as PostScript text, with the tile's code as its PaintProc. The
// inline setters for box, steps, paint type and graphics do not call this, so after using them the
// text stays as it was until this runs.
void Pattern::createProcedure() {
    // With the flag cleared, the next set() on the main thread defines the pattern again, even if
    // the context already knows the name.
    initialized_ = false;
    char buf[256];
    std::string s = "<<\n";
    std::snprintf(buf, sizeof buf, "/PaintType %d /PatternType 1 /TilingType %d\n", paintType_, tilingType_);
    s += buf;
    // The box is moved to the origin and only its size is kept: a box of 10 20 40 60 is written as
    // 0 0 30 40.
    std::snprintf(buf, sizeof buf, "/BBox [%f %f %f %f]\n", 0.0, 0.0, static_cast<double>(bbox_[2] - bbox_[0]),
                  static_cast<double>(bbox_[3] - bbox_[1]));
    s += buf;
    std::snprintf(buf, sizeof buf, "/XStep %f /YStep %f\n", static_cast<double>(xStep_), static_cast<double>(yStep_));
    s += buf;
    s += "/PaintProc {\nbegin\n";
    // The code and the name have no fixed length, so they are appended to the string instead of
    // going through the 256-byte buffer.
    s += getCode();
    s += "\nend\n}\n>>\n";
    s += "matrix  makepattern /" + name_ + " exch def\n";
    paintProc_ = std::move(s);
    hasPaintProc_ = true;
}

// Both tests are needed, since the same name is used for the library file and inside PostScript
// text.
bool Pattern::isUsableName(const std::string& name) { return kit::isSafeFileName(name) && kit::isPostScriptName(name); }

// The pattern is defined in whichever context is current: a painter draws the tile once
// into an image, a PostScript writer makes the pattern dictionary in its output. Both do
// it from the tile graphics, so screen and print show the same tiles.
namespace {

// The patterns whose tiles this thread is drawing: a tile graphic filled with the same
// pattern draws without it. Bands of a page draw on threads of their own.
thread_local std::vector<const Pattern*> definingNow;

// With no application object yet, the caller counts as being on the main thread, so pattern code
// also works before start-up.
bool onMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

}  // namespace

// Describes the tile as a cell with size, steps, tiling type and a callback that draws it, and
// gives that to the current context. It does nothing without a context, or when this thread is
// already drawing this very pattern's tile.
void Pattern::initProcInServer() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || std::find(definingNow.begin(), definingNow.end(), this) != definingNow.end()) return;
    if (!isUsableName(name_)) {
        std::fprintf(stderr, "PATTERN: %s: not defined (an unusable name)\n", printable(name_).c_str());
        return;
    }
    kit::PatternCell cell;
    // The size of the box, not its corners, as in the /BBox line of the procedure text.
    cell.box = {bbox_[2] - bbox_[0], bbox_[3] - bbox_[1]};
    cell.step = {xStep_, yStep_};
    cell.tilingType = tilingType_;
    cell.paint = [this] {
        for (const auto& o : graphics_->objects())
            if (auto* g = kit::cast<Graphic>(o.get())) g->changeOverSample(false);
        const auto& items = graphics_->objects();
        // Drawn from the last graphic to the first, so the first in the list ends up on top.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (auto* g = kit::cast<Graphic>(it->get())) g->draw();
    };
    // Marks the pattern as being defined on this thread. A tile graphic that uses the same pattern
    // then finds it here and returns, where it would otherwise recurse without end.
    definingNow.push_back(this);
    try {
        ctx->definePattern(name_, cell);
    } catch (...) {
        // The mark must come off on failure too; a pattern left in the list would be skipped by
        // every later set() on this thread.
        definingNow.pop_back();
        throw;
    }
    definingNow.pop_back();
}

void Pattern::set() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || std::find(definingNow.begin(), definingNow.end(), this) != definingNow.end()) return;
    if (onMainThread()) {
        if (!hasPaintProc_) createProcedure();
        // Two separate reasons to define: the pattern has changed since its last definition, or
        // this context has not seen the name, as with a new context while the flag is still set
        // from an earlier one.
        if (!initialized_ || !ctx->hasPattern(name_)) {
            initialized_ = true;
            initProcInServer();
        }
    } else if (!ctx->hasPattern(name_)) {
        // A band's own context; the pattern's fields are the main thread's.
        initProcInServer();
    }
    // An unusable name was refused by initProcInServer(), so there is nothing to select and the
    // earlier paint stays.
    if (isUsableName(name_)) ctx->setpattern(name_);
}

// Compares what determines the drawing: name, box, steps, types and graphics. Procedure text,
// XUID, color and storage place are left out, so a library pattern can equal a copy that came from
// elsewhere.
bool Pattern::isEqual(const kit::Object* other) const {
    auto* o = kit::cast<Pattern>(const_cast<kit::Object*>(other));
    if (!o) return false;
    if (o == this) return true;
    return name_ == o->name_ && bbox_ == o->bbox_ && xStep_ == o->xStep_ && yStep_ == o->yStep_ &&
           paintType_ == o->paintType_ && tilingType_ == o->tilingType_ && graphics_->isEqual(o->graphics_.get());
}

// ---- Archive -------------------------------------------------------------------------------

void Pattern::encodeWithCoder(kit::Archiver& coder) const {
    // The type strings and their order must match the newest branch of initWithCoder() exactly.
    // The storage place is not written; the loader sets it from the folder in which the file is
    // found.
    coder.encode("IICC", static_cast<unsigned>(paintType_), static_cast<unsigned>(tilingType_), initialized_,
                 cantOverwrite_);
    coder.encode("iffffff", XUID_, bbox_[0], bbox_[1], bbox_[2], bbox_[3], xStep_, yStep_);
    kit::Ref<kit::String> name = kit::String::stringWithString(name_);
    kit::Ref<kit::String> proc;
    // A null string stands for "no procedure", which the reader tells apart from an empty text.
    if (hasPaintProc_) proc = kit::String::stringWithString(paintProc_);
    coder.encode("@@@", name, proc, graphics_);
    coder.encodeObject(color_);
}

// Reads three layouts: below 300 the flags sit in one word; from 300 to 399 they are separate
// fields, but name, procedure and graphics are still in the old form; from 400 on these are
// objects. After that, the same checks apply to all versions.
void Pattern::initWithCoder(kit::Unarchiver& coder) {
    const int v = coder.versionForClassName("Pattern");
    if (v < 300) {
        std::int32_t word = 0;
        coder.decode("iiffffff", &word, &XUID_, &bbox_[0], &bbox_[1], &bbox_[2], &bbox_[3], &xStep_, &yStep_);
        // In this layout the bit fields are packed in the other order, so the word is swapped
        // before setPatFlags() takes it apart.
        setPatFlags(TBSwapIntBitFields(static_cast<std::uint32_t>(word)));
    } else {
        unsigned paint = 0, tiling = 0;
        coder.decode("IICC", &paint, &tiling, &initialized_, &cantOverwrite_);
        paintType_ = static_cast<int>(paint & 3);
        tilingType_ = static_cast<int>(tiling & 3);
        coder.decode("iffffff", &XUID_, &bbox_[0], &bbox_[1], &bbox_[2], &bbox_[3], &xStep_, &yStep_);
    }
    if (v < 400) {
        int ignored = 0;
        std::string proc;
        kit::Ref<kit::Object> list;
        coder.decode("*i*@", &name_, &ignored, &proc, &list);
        paintProc_ = proc;
        hasPaintProc_ = !proc.empty();
        graphics_ = kit::Array::array();
        // Old archives may hold the graphics as a List or an Array; both end up as an Array.
        // Another class fails the read, while a missing list leaves the array empty.
        if (auto* old = kit::cast<kit::List>(list)) graphics_->initFromList(*old);
        else if (auto* array = kit::cast<kit::Array>(list)) graphics_ = kit::make<kit::Array>(array->objects());
        else if (list) coder.fail("pattern graphics: a list was expected, not " + list->className());
        color_ = kit::decodeNXColor(coder);
    } else {
        kit::Ref<kit::String> name, proc;
        kit::Ref<kit::Array> graphics;
        coder.decode("@@@", &name, &proc, &graphics);
        if (!name) coder.fail("pattern without a name");
        name_ = name->string();
        hasPaintProc_ = static_cast<bool>(proc);
        paintProc_ = proc ? proc->string() : std::string();
        graphics_ = graphics ? graphics : kit::Array::array();
        color_ = coder.decodeObjectOfClass<kit::Color>();
    }
    // The static_cast in the last line of this method relies on this check of the classes.
    for (const auto& o : graphics_->objects())
        if (o && !kit::cast<Graphic>(o)) coder.fail("pattern graphics: unexpected " + o->className());
    // The cell is drawn scaled by its steps: a step near 0 makes every line in it endlessly wide.
    for (float f : bbox_)
        if (!std::isfinite(f) || std::fabs(f) > kLargestExtent) coder.fail("a pattern box out of range");
    for (float step : {xStep_, yStep_})
        if (!std::isfinite(step) || std::fabs(step) > kLargestExtent || (step != 0 && std::fabs(step) < 0.01f))
            coder.fail("a pattern step out of range (" + std::to_string(step) + ")");
    // The name becomes a file name and a PostScript name.
    if (!isUsableName(name_)) coder.fail("a pattern name that cannot be used: \"" + printable(name_) + "\"");
    std::string why;
    // Dropping the text loses no drawing: set() on the main thread builds it again from the
    // graphics when hasPaintProc_ is false.
    if (hasPaintProc_ && !kit::isSafePostScript(paintProc_, &why)) {
        // Built afresh from the graphics at first use.
        std::fprintf(stderr, "PATTERN: %s: stored procedure dropped (%s)\n", name_.c_str(), why.c_str());
        paintProc_.clear();
        hasPaintProc_ = false;
    }
    if (TBGetDefaultBoolValue("CrossPlatformCompatibility")) {
        paintProc_.clear();
        hasPaintProc_ = false;
    }
    for (const auto& o : graphics_->objects()) static_cast<Graphic*>(o.get())->changeOverSample(false);
}

// ---- Library -------------------------------------------------------------------------------

Pattern::Table& Pattern::patternHash() {
    static Table* table = nullptr;
    if (!table) {
        // The table is assigned before the folders are read, so a call that comes back here during
        // loading gets the part filled so far and does not start a second load.
        table = new Table();
        loadDirEntriesIntoFromDirectory(getPatternDir(), *table, 0);
        loadDirEntriesIntoFromDirectory(getLocalLibDirAlternate(true), *table, 2);
        loadDirEntriesIntoFromDirectory(getLocalLibDirAlternate(false), *table, 1);
        loadDirEntriesIntoFromDirectory(getOwnPatterns(), *table, 3);
    }
    return *table;
}

// The pointer is borrowed from the table; a caller that may outlive the entry has to hold a
// reference of its own.
Pattern* Pattern::patternForName(const std::string& name) {
    auto& t = patternHash();
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second.get();
}

bool Pattern::patternExists(const std::string& name) { return !name.empty() && patternForName(name); }

Pattern::PaletteHooks& Pattern::paletteHooks() {
    static PaletteHooks hooks;
    return hooks;
}

// Starts out as the check over the open documents; since a reference is returned, another function
// can be put in its place, or none.
std::function<bool(const std::string&)>& Pattern::okToDeletePatternNamedHook() {
    static std::function<bool(const std::string&)> hook = okToDeletePatternNamedInDocuments;
    return hook;
}

bool Pattern::addPattern(Pattern* pattern) {
    if (!pattern) return false;
    auto& t = patternHash();
    // A known name is refused before anything is changed, so an existing entry is never replaced
    // here.
    if (t.count(pattern->patternName())) return false;
    pattern->setInitialized(false);
    if (auto& add = paletteHooks().addPatternToMatrix)
        if (add(pattern)) return true;
    // No palette here: the table takes it and its file is written.
    t[pattern->patternName()] = kit::Ref<Pattern>(pattern);
    writePatternToOwnFile(pattern);
    return true;
}

// An XUID of 1 marks the editor's working copy. The mark is cleared before the palette sees the
// pattern, so a later call treats it as an ordinary one and returns it directly.
Pattern* Pattern::checkPattern(Pattern* pattern) {
    if (!pattern || pattern->XUID() != 1) return pattern;
    pattern->setXUID(0);
    // Holds the pattern through the hook, because its name is read again afterwards.
    kit::Ref<Pattern> keep(pattern);
    auto& add = paletteHooks().addPatternToMatrix;
    std::optional<bool> added = add ? add(pattern) : std::nullopt;
    if (!added || !*added) return nullptr;
    return patternForName(pattern->patternName());
}

// The order counts: refusals come first, then the documents let go of the pattern, then the file
// is deleted, and the table entry goes last. If the file cannot be deleted, the entry stays in the
// library.
bool Pattern::removePattern(Pattern* pattern) {
    if (!pattern) return false;
    const std::string name = pattern->patternName();
    auto& t = patternHash();
    auto it = t.find(name);
    if (it == t.end()) return false;
    if (name == "Default_Pattern") {
        kit::runAlert(tl("Default Pattern"), tl("The Default Pattern cannot be removed. Try editing it."), tl("OK"));
        return false;
    }
    // Keeps the table's own object alive past the erase. The path is taken from this object and
    // not from the argument, since only the loaded one is sure to carry the storage code of its
    // file.
    kit::Ref<Pattern> stored = it->second;
    const std::string path = pathForPattern(stored.get());
    if (path.empty()) return false;
    if (auto& ok = okToDeletePatternNamedHook(); ok && !ok(name)) return false;
    try {
        // The link itself when the file is one; nothing it names.
        kit::removePath(path);
    } catch (const kit::FileError& e) {
        std::string text = tl("%s could not be deleted. %s.");
        // Each call fills the first "%s" still left, so the path must be put in before the reason.
        auto put = [&text](const std::string& value) {
            auto at = text.find("%s");
            if (at != std::string::npos) text.replace(at, 2, value);
        };
        put(path);
        // A code of 0 means there is no system error to translate, so the exception's own reason
        // is shown.
        put(e.code() ? AppTamberDesign::unixError(e.code()) : e.reason());
        kit::runAlert(tl("Delete Pattern"), text, tl("OK"));
        return false;
    }
    t.erase(name);
    if (auto& resize = paletteHooks().resizeMatrix) resize();
    return true;
}

// Creates the folder when it is missing; an empty answer means that this failed. The other folder
// getters create nothing.
std::string Pattern::getPatternDir() {
    std::string dir = userLibraryDirectory() + "/patterns";
    if (!QDir().mkpath(QString::fromStdString(dir))) return "";
    return dir;
}

std::string Pattern::getLocalLibDirAlternate(bool tamber) {
    std::string dir = tamber ? std::string("/LocalLibrary/Tamber/") + kProcessName + "/patterns"
                             : std::string("/LocalLibrary/") + kProcessName + "/patterns";
    return isDirectory(dir) ? dir : "";
}

std::string Pattern::getOwnPatterns() { return kit::resourcePath("patterns"); }

// Turns the storage code given at loading back into a folder. Code 1 and the name "Dots" give
// /LocalLibrary/Pellum/patterns/Dots.pattern when that folder exists. An unknown code or an
// unusable name gives an empty path.
std::string Pattern::pathForPattern(const Pattern* pattern) {
    std::string folder;
    switch (pattern->whereStored()) {
    case 0: folder = getPatternDir(); break;
    case 1: folder = getLocalLibDirAlternate(false); break;
    case 2: folder = getLocalLibDirAlternate(true); break;
    case 3: folder = getOwnPatterns(); break;
    default:
        std::fprintf(stderr, "Unknown path: %d for pattern %s\n", pattern->whereStored(), pattern->patternName().c_str());
        return "";
    }
    if (!isUsableName(pattern->patternName())) return "";
    return folder + "/" + pattern->patternName() + ".pattern";
}

// One unreadable file is logged and skipped, so the rest of the folder still loads. The key is the
// name inside the pattern, which can differ from the file name when the user declined the change.
void Pattern::loadDirEntriesIntoFromDirectory(const std::string& folder, Table& table, int where) {
    if (!isDirectory(folder)) return;
    QDir dir(QString::fromStdString(folder));
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Unsorted)) {
        if (info.suffix() != "pattern") continue;
        kit::Ref<Pattern> p;
        try {
            p = readPatternFromFile(info.absoluteFilePath().toStdString());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", info.absoluteFilePath().toLocal8Bit().constData(), e.what());
        }
        if (!p || table.count(p->patternName())) continue;
        p->setWhereStored(where);
        table[p->patternName()] = p;
    }
}

kit::Bytes Pattern::dataForPattern(const Pattern* pattern) { return kit::Archiver::archivedDataWithRootObject(pattern); }

bool Pattern::writePatternToFile(const Pattern* pattern, const std::string& path) {
    try {
        // Archiving happens inside the try as well, so a failure there reaches the same alert as a
        // failed write.
        kit::writeFileAtomically(path, dataForPattern(pattern));
        return true;
    } catch (const std::exception& e) {
        std::string reason = e.what();
        if (auto* f = dynamic_cast<const kit::FileError*>(&e))
            reason = f->code() ? AppTamberDesign::unixError(f->code()) : f->reason();
        std::string text = tl("The pattern file %@ could not be written: %@.");
        auto put = [&text](const std::string& value) {
            auto at = text.find("%@");
            if (at != std::string::npos) text.replace(at, 2, value);
        };
        put(path);
        put(reason);
        kit::runAlert(tl("Save Pattern"), text, tl("OK"));
        return false;
    }
}

bool Pattern::writePatternToOwnFile(const Pattern* pattern) {
    std::string dir = getPatternDir();
    if (dir.empty()) return true;
    // Names set through the initializer or setPatternName() are not checked there, so the check is
    // made before a path is built from one.
    if (!isUsableName(pattern->patternName())) return false;
    return writePatternToFile(pattern, dir + "/" + pattern->patternName() + ".pattern");
}

// A root object of another class gives null, but a damaged archive throws; both callers here catch
// that.
kit::Ref<Pattern> Pattern::readPatternFromData(const kit::Bytes& data) {
    kit::Ref<kit::Object> root = kit::Unarchiver::unarchiveObjectWithData(data);
    return kit::Ref<Pattern>(kit::cast<Pattern>(root));
}

bool Pattern::writePatternToPasteboard(const Pattern* pattern, kit::Pasteboard& pasteboard) {
    if (!pattern) return false;
    const kit::Bytes data = dataForPattern(pattern);
    if (data.empty()) return false;
    // The type is declared before its data is set, as a pasteboard expects.
    pasteboard.declareTypesOwner({NEW_PATTERN_DRAG_PBTYPE}, nullptr);
    return pasteboard.setDataForType(data, NEW_PATTERN_DRAG_PBTYPE);
}

kit::Ref<Pattern> Pattern::readPatternFromPasteboard(kit::Pasteboard& pasteboard) {
    std::optional<kit::Bytes> data = pasteboard.dataForType(NEW_PATTERN_DRAG_PBTYPE);
    if (!data) return nullptr;
    try {
        return readPatternFromData(*data);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dragged pattern: %s\n", e.what());
    }
    return nullptr;
}

kit::Ref<Pattern> Pattern::readPatternFromFile(const std::string& path) {
    kit::Ref<Pattern> p;
    try {
        p = readPatternFromData(kit::readArchiveFile(path, kMaxPatternFile));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
        return nullptr;
    }
    if (!p) return p;
    // Only the last extension is removed: "a.b.pattern" gives "a.b".
    std::string fileName = QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
    // Only a file name that is a usable pattern name may become the pattern's name.
    if (p->patternName() != fileName && isUsableName(fileName)) {
        std::string text = kit::localized("tamberLib",
                                          "Pattern %@'s name was changed externally to %@. Update this change? This "
                                          "will be more consistent, but some documents might have trouble finding "
                                          "the original named pattern.");
        auto put = [&text](const std::string& value) {
            auto at = text.find("%@");
            if (at != std::string::npos) text.replace(at, 2, value);
        };
        put(p->patternName());
        put(fileName);
        if (kit::runAlert(tl("Load Pattern"), text, tl("OK"), tl("Cancel")) == kit::AlertDefaultReturn) {
            // Renaming comes before writing, so the file gets the new name together with a
            // procedure text that uses it. On Cancel, both pattern and file keep the old name.
            p->setPatternName(fileName);
            writePatternToFile(p.get(), path);
        }
    }
    return p;
}

// The adapters are static because setShared() receives only their addresses; they must last as
// long as the program uses them.
void Pattern::registerLibrary() {
    static Library library;
    static Services services;
    PatternLibrary::setShared(&library);
    PatternServices::setShared(&services);
}

}  // namespace pellum

namespace pellum {
namespace {
// The library serves the canvas and the graphics from the start.
[[maybe_unused]] const bool libraryRegistered = (Pattern::registerLibrary(), true);
}  // namespace
}  // namespace pellum
