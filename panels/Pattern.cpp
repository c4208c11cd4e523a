// Pattern: the archive of every version, the procedure text and the library folders.
#include "panels/Pattern.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "canvas/PatternLibrary.h"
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
#include "platform/graphics/PSWriter.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Pattern, kit::Object, 400)

namespace {

const char* kProcessName = "Pellum";

std::string userLibraryDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base = (xdg && *xdg) ? std::string(xdg) : QDir::homePath().toStdString() + "/.local/share";
    return base + "/Pellum";
}

bool isDirectory(const std::string& path) { return !path.empty() && QFileInfo(QString::fromStdString(path)).isDir(); }

std::string tl(const char* key) { return kit::localized("tamberLib", key); }

// A name for a message: control characters shown as "?", at most 64 bytes.
std::string printable(const std::string& name) {
    std::string out = name.substr(0, 64);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return out;
}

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
        auto* p = kit::cast<Pattern>(const_cast<kit::Object*>(pattern));
        return p ? p->patternName() : std::string();
    }
    void initProcInServer(kit::Object* pattern) override {
        if (auto* p = kit::cast<Pattern>(pattern)) p->initProcInServer();
    }
    void setInitialized(kit::Object* pattern, bool flag) override {
        if (auto* p = kit::cast<Pattern>(pattern)) p->setInitialized(flag);
    }
};

class Services : public PatternServices {
public:
    void setPatternNamedImpl(const std::string& name) override {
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
    tilingType_ = tilingType & 3;
    paintType_ = 1;
    xStep_ = xStep == 0 ? 0.1f : xStep;
    yStep_ = yStep == 0 ? 0.1f : yStep;
    graphics_ = graphics ? std::move(graphics) : kit::Array::array();
    createProcedure();
    return this;
}

kit::Ref<Pattern> Pattern::deepCopy() const {
    auto list = kit::Array::array();
    for (const auto& o : graphics_->objects())
        if (auto* g = kit::cast<Graphic>(o.get())) list->addObject(g->deepCopy());
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(name_, bbox_.data(), tilingType_, xStep_, yStep_, list);
    return p;
}

void Pattern::setPatternName(const std::string& name) {
    if (name == name_ && !name_.empty()) return;
    name_ = name;
    createProcedure();
}

void Pattern::setTilingType(int t) {
    tilingType_ = t & 3;
    createProcedure();
}

std::uint32_t Pattern::patFlags() const {
    return static_cast<std::uint32_t>(paintType_ & 3) | static_cast<std::uint32_t>(tilingType_ & 3) << 2 |
           (initialized_ ? 1u << 4 : 0u) | (cantOverwrite_ ? 1u << 5 : 0u) |
           static_cast<std::uint32_t>(whereStored_ & 7) << 6;
}

void Pattern::setPatFlags(std::uint32_t w) {
    paintType_ = static_cast<int>(w & 3);
    tilingType_ = static_cast<int>((w >> 2) & 3);
    initialized_ = (w >> 4) & 1;
    cantOverwrite_ = (w >> 5) & 1;
    whereStored_ = static_cast<int>((w >> 6) & 7);
}

std::string Pattern::getCode() const {
    // The tile graphics drawn as PostScript at their stored places, back to front.
    kit::PSWriter writer;
    kit::ScopedContext scope(&writer);
    for (const auto& o : graphics_->objects())
        if (auto* g = kit::cast<Graphic>(o.get())) g->changeOverSample(false);
    const auto& items = graphics_->objects();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (auto* g = kit::cast<Graphic>(it->get())) g->draw();
    return writer.takeText();
}

void Pattern::createProcedure() {
    initialized_ = false;
    char buf[256];
    std::string s = "<<\n";
    std::snprintf(buf, sizeof buf, "/PaintType %d /PatternType 1 /TilingType %d\n", paintType_, tilingType_);
    s += buf;
    std::snprintf(buf, sizeof buf, "/BBox [%f %f %f %f]\n", 0.0, 0.0, static_cast<double>(bbox_[2] - bbox_[0]),
                  static_cast<double>(bbox_[3] - bbox_[1]));
    s += buf;
    std::snprintf(buf, sizeof buf, "/XStep %f /YStep %f\n", static_cast<double>(xStep_), static_cast<double>(yStep_));
    s += buf;
    s += "/PaintProc {\nbegin\n";
    s += getCode();
    s += "\nend\n}\n>>\n";
    s += "matrix  makepattern /" + name_ + " exch def\n";
    paintProc_ = std::move(s);
    hasPaintProc_ = true;
}

bool Pattern::isUsableName(const std::string& name) { return kit::isSafeFileName(name) && kit::isPostScriptName(name); }

// The pattern is defined in whichever context is current: a painter draws the tile once
// into an image, a PostScript writer makes the pattern dictionary in its output. Both do
// it from the tile graphics, so screen and print show the same tiles.
void Pattern::initProcInServer() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || defining_) return;
    if (!isUsableName(name_)) {
        std::fprintf(stderr, "PATTERN: %s: not defined (an unusable name)\n", printable(name_).c_str());
        return;
    }
    kit::PatternCell cell;
    cell.box = {bbox_[2] - bbox_[0], bbox_[3] - bbox_[1]};
    cell.step = {xStep_, yStep_};
    cell.tilingType = tilingType_;
    cell.paint = [this] {
        for (const auto& o : graphics_->objects())
            if (auto* g = kit::cast<Graphic>(o.get())) g->changeOverSample(false);
        const auto& items = graphics_->objects();
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (auto* g = kit::cast<Graphic>(it->get())) g->draw();
    };
    // A tile graphic filled with this same pattern draws without it.
    defining_ = true;
    try {
        ctx->definePattern(name_, cell);
    } catch (...) {
        defining_ = false;
        throw;
    }
    defining_ = false;
}

void Pattern::set() {
    if (!hasPaintProc_) createProcedure();
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || defining_) return;
    if (!initialized_ || !ctx->hasPattern(name_)) {
        initialized_ = true;
        initProcInServer();
    }
    if (isUsableName(name_)) ctx->setpattern(name_);
}

bool Pattern::isEqual(const kit::Object* other) const {
    auto* o = kit::cast<Pattern>(const_cast<kit::Object*>(other));
    if (!o) return false;
    if (o == this) return true;
    return name_ == o->name_ && bbox_ == o->bbox_ && xStep_ == o->xStep_ && yStep_ == o->yStep_ &&
           paintType_ == o->paintType_ && tilingType_ == o->tilingType_ && graphics_->isEqual(o->graphics_.get());
}

// ---- Archive -------------------------------------------------------------------------------

void Pattern::encodeWithCoder(kit::Archiver& coder) const {
    coder.encode("IICC", static_cast<unsigned>(paintType_), static_cast<unsigned>(tilingType_), initialized_,
                 cantOverwrite_);
    coder.encode("iffffff", XUID_, bbox_[0], bbox_[1], bbox_[2], bbox_[3], xStep_, yStep_);
    kit::Ref<kit::String> name = kit::String::stringWithString(name_);
    kit::Ref<kit::String> proc;
    if (hasPaintProc_) proc = kit::String::stringWithString(paintProc_);
    coder.encode("@@@", name, proc, graphics_);
    coder.encodeObject(color_);
}

void Pattern::initWithCoder(kit::Unarchiver& coder) {
    const int v = coder.versionForClassName("Pattern");
    if (v < 300) {
        std::int32_t word = 0;
        coder.decode("iiffffff", &word, &XUID_, &bbox_[0], &bbox_[1], &bbox_[2], &bbox_[3], &xStep_, &yStep_);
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
        table = new Table();
        loadDirEntriesIntoFromDirectory(getPatternDir(), *table, 0);
        loadDirEntriesIntoFromDirectory(getLocalLibDirAlternate(true), *table, 2);
        loadDirEntriesIntoFromDirectory(getLocalLibDirAlternate(false), *table, 1);
        loadDirEntriesIntoFromDirectory(getOwnPatterns(), *table, 3);
    }
    return *table;
}

Pattern* Pattern::patternForName(const std::string& name) {
    auto& t = patternHash();
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second.get();
}

bool Pattern::patternExists(const std::string& name) { return !name.empty() && patternForName(name); }

bool Pattern::addPattern(Pattern* pattern) {
    if (!pattern) return false;
    auto& t = patternHash();
    if (t.count(pattern->patternName())) return false;
    pattern->setInitialized(false);
    // No palette here: the table takes it and its file is written.
    t[pattern->patternName()] = kit::Ref<Pattern>(pattern);
    writePatternToOwnFile(pattern);
    return true;
}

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
        kit::writeFileAtomically(path, dataForPattern(pattern));
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

void Pattern::writePatternToOwnFile(const Pattern* pattern) {
    std::string dir = getPatternDir();
    if (dir.empty() || !isUsableName(pattern->patternName())) return;
    writePatternToFile(pattern, dir + "/" + pattern->patternName() + ".pattern");
}

kit::Ref<Pattern> Pattern::readPatternFromData(const kit::Bytes& data) {
    kit::Ref<kit::Object> root = kit::Unarchiver::unarchiveObjectWithData(data);
    return kit::Ref<Pattern>(kit::cast<Pattern>(root));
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
            p->setPatternName(fileName);
            writePatternToFile(p.get(), path);
        }
    }
    return p;
}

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
