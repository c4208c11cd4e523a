// VXGraphic: the text, its composed character sequences, font, kerning, colour and archive.
#include "paths/VXGraphic.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <cmath>
#include <cstdio>

#include "model/DefaultsAccess.h"
#include "platform/appkit/FontManager.h"
#include "platform/foundation/String.h"
#include "platform/graphics/PSWriter.h"

namespace pellum {

// initWithCoder picks the stored layout by version: 400 and above hold strings and a size, older
// ones counted runs of characters. Keep the number in step with initialize().
KIT_DEFINE_ARCHIVABLE_CLASS(VXGraphic, MetaGraphic, 420)

namespace {

// Point sizes above this come from damaged data: the offscreen image grows with them.
constexpr float kMaxFontSize = 10000;

QString toQ(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

void VXGraphic::initialize() { classObject().setVersion(420); }

VXGraphic::VXGraphic() { initialize(); }

const kit::Class& VXGraphic::plainGraphic() const {
    if (const kit::Class* c = kit::Class::named("TextGraphic")) return *c;
    return MetaGraphic::plainGraphic();
}

kit::Ref<kit::Font> VXGraphic::userFontOfSize(float size) { return kit::Font::fontWithName("Helvetica", size); }

kit::Ref<kit::Font> VXGraphic::selectedFont() {
    const kit::Ref<kit::Font>& f = kit::FontManager::sharedFontManager().selectedFont();
    return f ? f : userFontOfSize(24);
}

VXGraphic::FontFinder& VXGraphic::fontFinder() {
    // A name that cannot be a PostScript font name names no font.
    static FontFinder finder = [](const std::string& name, float size) -> kit::Ref<kit::Font> {
        if (!kit::PSWriter::isValidName(name) || kit::Font::resolveFile(name).empty()) return nullptr;
        return kit::Font::fontWithName(name, size);
    };
    return finder;
}

kit::Ref<kit::Font> VXGraphic::findFont(const std::string& name, float size) {
    if (name.empty()) return nullptr;
    return fontFinder() ? fontFinder()(name, size) : nullptr;
}

// ---- Life -------------------------------------------------------------------------------------

VXGraphic* VXGraphic::init() {
    MetaGraphic::init();
    if (noSpecialEffects() && !useNeon()) {
        setVxBit(VXFlags::useOutline, false);
        setFramed(false);
    }
    setVxBit(VXFlags::useDefaultRadius, true);
    kit::Ref<kit::Font> f = selectedFont();
    setFont(f.get());
    if (!textColor_) textColor_ = kit::Color::black()->copy();
    // color_ and textColor_ refer to one colour object, so code that replaces textColor_ must
    // point color_ at it again, as setTextColor and initWithCoder do.
    color_ = textColor_;
    return this;
}

void VXGraphic::setInitialBounds() { bounds_.size = {48, 24}; }

bool VXGraphic::canBeEditedBy(const kit::Class* tool) const { return tool && tool->name() == "TextGraphic"; }

bool VXGraphic::noSpecialEffects() const {
    const bool black = !textColor_ || textColor_->isEqual(kit::Color::black().get());
    return !useFill() && !useMultiple() && !useSkew() && !useShadow() && black;
}

std::string VXGraphic::title() const { return formattedTitle(string_); }

// ---- Colour -----------------------------------------------------------------------------------------

void VXGraphic::setTextColor(const kit::Color* c) {
    if (!c) return;
    textColor_ = c->copy();
    color_ = textColor_;
    // For Unicode text the render attributes hold the colour, so they are rebuilt after textColor_
    // changes; otherwise they would keep the old one.
    getRenderDict();
    setMustRedrawCache(!useFill());
}

void VXGraphic::changeColor(const kit::Color* c) {
    if (c) setTextColor(c);
}

// ---- Text ---------------------------------------------------------------------------------------------

void VXGraphic::setStringValueAndFree(const std::optional<std::string>& s, bool freeOld) {
    (void)freeOld;
    if (s) {
        oldRect_ = bounds_;
        emptiedByEdit_ = false;
        // The old length is read before rebuildSequences changes units_. Kerning only grows here:
        // going from 5 to 8 units adds three zeros, while a shorter text leaves surplus entries,
        // which kernForWhere and encodeWithCoder pass over.
        const std::size_t oldUnits = units_;
        string_ = *s;
        checkIfUnicode();
        // Tabs and newlines become spaces only in text the encoding can hold; Unicode text keeps
        // them.
        if (!isUnicode_) checkForBadChars();
        rebuildSequences();
        getNumCharsInString();
        if (useKern() && units_ > oldUnits) growKernArrayToSize(int(units_));
        fixUpRects();
        keepDrawingCost();
    }
    setMustResizeCache(true);
}

// Cuts the text into grapheme clusters but measures them in UTF-16 units, the index that kerning
// uses. An "e" with a combining accent followed by "x" gives three units and two sequences: start
// 0 length 2, then start 2 length 1.
void VXGraphic::rebuildSequences() {
    seqs_.clear();
    const QString q = toQ(string_);
    units_ = std::size_t(q.size());
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, q);
    int start = 0;
    while (start < q.size()) {
        f.setPosition(start);
        qsizetype next = f.toNextBoundary();
        // toNextBoundary returns -1 when there is no further boundary; taking the rest of the text
        // then keeps the loop moving forward.
        if (next <= start) next = q.size();
        Sequence s;
        s.start = start;
        s.length = int(next - start);
        s.utf8 = q.mid(start, s.length).toStdString();
        seqs_.push_back(std::move(s));
        start = int(next);
    }
}

void VXGraphic::checkIfUnicode() {
    isUnicode_ = !string_.empty() && !kit::PSWriter::isEncodable(string_);
    if (isUnicode_) getRenderDict();
}

void VXGraphic::checkForBadChars() {
    bool changed = false;
    // Walking bytes is enough, since no byte of a multi-byte UTF-8 character equals a tab or
    // newline. One byte replaces one byte, so kerning indices stay valid.
    for (char& c : string_)
        if (c == '\t' || c == '\n') {
            c = ' ';
            changed = true;
        }
    if (changed) rebuildSequences();
}

int VXGraphic::getNumCharsInString() {
    if (seqs_.empty() && !string_.empty()) rebuildSequences();
    numChars_ = int(seqs_.size());
    // cbuf_ takes the last sequence, "c" for "abc"; an empty text leaves its former value.
    if (!seqs_.empty()) cbuf_ = seqs_.back().utf8;
    return numChars_;
}

void VXGraphic::getRenderDict() {
    renderDict_.reset();
    if (isUnicode_) renderDict_ = RenderDict{font_, textColor_};
}

void VXGraphic::reestablishVars() {
    checkIfUnicode();
    rebuildSequences();
    getNumCharsInString();
}

void VXGraphic::setEffect(int e) {
    effect_ = e;
    boundDrawnRoseCopies();
    setMustResizeCache(true);
}

// ---- Font ------------------------------------------------------------------------------------------------

void VXGraphic::setFont(const kit::Font* f) {
    if (!f) return;
    font_ = kit::Ref<kit::Font>(const_cast<kit::Font*>(f));
    // A newly set font replaces the missing one, so that name is forgotten. reestablishVars must
    // follow the assignment of font_, because the render attributes take the font from there.
    wantedFontName_.reset();
    reestablishVars();
    keepDrawingCost();
    setMustResizeCache(true);
}

void VXGraphic::getNewFontSize(const float* s) {
    if (!s || !font_ || !std::isfinite(*s) || *s <= 0) return;
    const float old = font_->pointSize();
    // setFont clears the wanted name, so it is saved and put back: resizing a substitute font must
    // not lose the name of the missing one.
    std::optional<std::string> wanted = wantedFontName_;
    kit::Ref<kit::Font> f = font_->withSize(*s);
    setFont(f.get());
    wantedFontName_ = wanted;
    if (useKern() && old > 0) {
        // Offsets follow the size: from 12 to 24 points the factor is 2 and a kerning of 1.5
        // becomes 3. The old size has to be read before setFont replaces the font.
        float k = *s / old;
        factorKernArray(&k);
    }
}

void VXGraphic::changeFont(const kit::Font* f) {
    oldRect_ = bounds_;
    // With no font given, the font manager converts the current one; a null result leaves the font
    // as it was.
    kit::Ref<kit::Font> converted =
        f ? kit::Ref<kit::Font>(const_cast<kit::Font*>(f)) : kit::FontManager::sharedFontManager().convertFont(font_);
    if (converted) setFont(converted.get());
    getDrawRect();
}

int VXGraphic::numBytesInChar() const {
    if (font_ && !font_->name().empty() && TBGetDefaultBoolValue(font_->name())) return 2;
    return 1;
}

// ---- Kerning ------------------------------------------------------------------------------------------------

void VXGraphic::getKernArray() {
    kernArray_.reset();
    if (units_ > 0) kernArray_ = std::vector<float>(units_, 0.0f);
}

void VXGraphic::growKernArrayToSize(int n) {
    if (!kernArray_) getKernArray();
    if (kernArray_ && n >= 0) kernArray_->resize(std::size_t(n), 0.0f);
}

std::optional<std::vector<float>> VXGraphic::copyKernArray() const {
    if (!useKern() || !kernArray_) return std::nullopt;
    return kernArray_;
}

void VXGraphic::changeUseKern(bool flag) {
    const bool was = useKern();
    if (!flag) kernArray_.reset();
    // Going from off to on starts from zeros, while a repeated call with true keeps the values.
    // Switching off also puts zeros in place of the old offsets, which is how resetKernArray
    // clears them.
    if ((!was && flag) || !kernArray_) getKernArray();
    setMustResizeCache(true);
    setVxBit(VXFlags::useKern, flag);
}

float VXGraphic::kernForWhere(int index) const {
    // The index is checked against both lengths because they can differ: after the text gets
    // shorter, the array may still be longer than units_.
    if (!useKern() || !kernArray_ || index < 0 || std::size_t(index) >= units_ ||
        std::size_t(index) >= kernArray_->size())
        return 0;
    return (*kernArray_)[std::size_t(index)];
}

void VXGraphic::factorKernArray(const float* f) {
    if (!f || !kernArray_) return;
    for (float& v : *kernArray_) v *= *f;
}

namespace {
// The range clipped to the text; false when nothing is left.
bool clipRange(const KernRange* r, int length, int* first, int* last) {
    if (!r) return false;
    *first = r->first >= length ? length - 1 : r->first;
    *last = r->last >= length ? length - 1 : r->last;
    // In an empty text a first of 0 turns into -1 and the range is refused. In a text of 5 units,
    // 3 to 9 becomes 3 to 4, and -3 to 1 becomes 0 to 1.
    if (*first == -1) return false;
    if (*first < 0) *first = 0;
    if (*last < 0) *last = 0;
    return true;
}
}  // namespace

void VXGraphic::kernBy(const KernRange* r) {
    int a, b;
    if (!clipRange(r, length(), &a, &b)) return;
    changeUseKern(true);
    // The array may be shorter than the text, so it is sized before indexing; b is at most
    // length() - 1. Starting with kerning off, an amount of 2 gives 2 and a second call gives 4,
    // since changeUseKern keeps values once kerning is on.
    growKernArrayToSize(length());
    for (int i = a; i <= b; ++i) (*kernArray_)[std::size_t(i)] += r->amount;
}

void VXGraphic::kernTo(const KernRange* r) {
    int a, b;
    if (!clipRange(r, length(), &a, &b)) return;
    changeUseKern(true);
    growKernArrayToSize(length());
    for (int i = a; i <= b; ++i) (*kernArray_)[std::size_t(i)] = r->amount;
}

float VXGraphic::kernTotal() const {
    if (!useKern() || !kernArray_) return 0;
    float t = 0;
    // Just the unit that starts a sequence counts, as in makeOutlineInView: offsets 1 and 5 on a
    // letter and its combining accent add 1, not 6.
    for (const Sequence& s : seqs_) t += kernForWhere(s.start);
    return t;
}

// ---- Scaling, hit testing, effects ---------------------------------------------------------------------------

void VXGraphic::updateScaleAfterResize() {
    // oldRect_ must hold the bounds from before the resize. A width going from 100 to 150
    // multiplies xscale_ by 1.5; a zero old size leaves the scale alone.
    if (oldRect_.size.width != 0) xscale_ *= bounds_.size.width / oldRect_.size.width;
    if (oldRect_.size.height != 0) yscale_ *= bounds_.size.height / oldRect_.size.height;
}

bool VXGraphic::hit(kit::Point p) const {
    if (!isActive() || isLocked() || !isVisible()) return false;
    return kit::pointInRect(p, bounds_);
}

void VXGraphic::takeEffectsFrom(const Graphic* other) {
    if (!other) return;
    // The radius and its default flag are put back after the base call, so the graphic keeps its
    // own.
    const float r = radius_;
    const bool def = useDefaultRadius();
    MetaGraphic::takeEffectsFrom(other);
    radius_ = r;
    setVxBit(VXFlags::useDefaultRadius, def);
    if (auto* v = kit::cast<VXGraphic>(const_cast<Graphic*>(other))) {
        effect_ = v->effect_;
        boundDrawnRoseCopies();
        const bool kern = v->useKern() && v->kernArray_;
        setVxBit(VXFlags::useKern, false);
        kernArray_.reset();
        // Offsets belong to unit positions, so they are taken over only when both texts are equal;
        // otherwise kerning ends up off.
        if (v->string_ == string_ && kern) {
            changeUseKern(true);
            kernArray_ = v->kernArray_;
        }
    }
    setMustResizeCache(true);
}

// ---- Export ------------------------------------------------------------------------------------------------------

void VXGraphic::writeASCIIToData(std::string& data) const {
    if (string_.empty()) return;
    data += string_;
    data += '\n';
}

// ---- Archive ------------------------------------------------------------------------------------------------------

void VXGraphic::encodeWithCoder(kit::Archiver& coder) const {
    auto* self = const_cast<VXGraphic*>(this);
    // The flag is dropped when there is no array, since the loop below would otherwise reach into
    // a missing one.
    self->setVxBit(VXFlags::useKern, useKern() && kernArray_);
    MetaGraphic::encodeWithCoder(coder);
    auto text = kit::String::stringWithString(string_);
    auto name = kit::String::stringWithString(wantedFontName_ ? *wantedFontName_ : (font_ ? font_->name() : ""));
    coder.encode("@@f", text, name, fontSize());
    // The reader expects one float per unit, so a text of 5 units with 3 offsets is written with
    // two zeros added.
    if (useKern())
        for (std::size_t i = 0; i < units_; ++i) coder.encode("f", i < kernArray_->size() ? (*kernArray_)[i] : 0.0f);
}

void VXGraphic::initWithCoder(kit::Unarchiver& coder) {
    const int v = coder.versionForClassName("VXGraphic");
    MetaGraphic::initWithCoder(coder);
    auto checkedSize = [&](float s) {
        if (!std::isfinite(s) || s <= 0 || s > kMaxFontSize) coder.fail("VXGraphic: bad font size");
        return s;
    };
    std::string fontName;
    float size = 0;
    kit::Ref<kit::Font> f;
    if (v >= 400) {
        kit::Ref<kit::String> text, name;
        coder.decode("@@f", &text, &name, &size);
        checkedSize(size);
        string_ = text ? text->string() : std::string();
        fontName = name ? name->string() : std::string();
        // Older documents kept the wanted name in the note.
        if (fontNameInNote() && note_ && !note_->empty()) f = findFont(*note_, size);
        // The name in the note has been tried first. If neither name is found, the note's becomes
        // fontName and is the one kept for the next save.
        if (!f) f = findFont(fontName, size);
        if (!f) {
            if (fontNameInNote() && note_ && !note_->empty()) fontName = *note_;
            std::fprintf(stderr, "%s: font not found, using your default font\n", fontName.c_str());
        }
    } else {
        int unused1 = 0, unused2 = 0, n = 0;
        coder.decode("fiii", &size, &unused1, &unused2, &n);
        checkedSize(size);
        if (n < 0) coder.fail("VXGraphic: bad text length");
        coder.checkCount(std::size_t(n));
        // The buffer is sized only after the count has been checked. The text ends at the first
        // zero byte; a Latin-1 letter above 127 becomes two bytes of UTF-8 but stays one UTF-16
        // unit.
        std::string bytes(std::size_t(n), '\0');
        for (int i = 0; i < n; ++i) coder.decode("c", &bytes[std::size_t(i)]);
        // The old text is Latin-1 bytes.
        string_ = QString::fromLatin1(bytes.data(), qsizetype(bytes.find('\0') == std::string::npos ? bytes.size()
                                                                                               : bytes.find('\0')))
                      .toStdString();
        int traits = 0;
        int weight = 0, m = 0;
        coder.decode("lii", &traits, &weight, &m);
        if (m < 0) coder.fail("VXGraphic: bad font name length");
        coder.checkCount(std::size_t(m));
        std::string family(std::size_t(m), '\0');
        for (int i = 0; i < m; ++i) coder.decode("c", &family[std::size_t(i)]);
        if (family.find('\0') != std::string::npos) family.resize(family.find('\0'));
        // The values 1 and 2 are separate bits, so traits of 3 mean bold italic.
        const bool italic = traits & 1, bold = traits & 2;
        fontName = family.empty() ? family : kit::FontManager::postScriptName(family, bold, italic);
        f = findFont(fontName, size);
        if (!f && !family.empty()) {
            f = findFont(family, size);
            if (f) fontName = family;
        }
        if (!f && !fontName.empty()) std::fprintf(stderr, "%s: font not found, using your default font\n", fontName.c_str());
    }
    font_ = f ? f : userFontOfSize(size);
    setVxBit(VXFlags::fontNameInNote, false);
    wantedFontName_.reset();
    // Set only when a substitute is in use; encodeWithCoder then writes this name instead of the
    // substitute's.
    if (!f && !fontName.empty()) wantedFontName_ = fontName;
    // units_ must be known before the kerning is read, as it gives the number of offsets.
    rebuildSequences();
    kernArray_.reset();
    if (useKern()) {
        const std::size_t n = v >= 400 ? units_ : std::size_t(QString::fromStdString(string_).size());
        coder.checkCount(n, 4);
        std::vector<float> k(n, 0.0f);
        for (std::size_t i = 0; i < n; ++i) {
            coder.decode("f", &k[i]);
            if (!std::isfinite(k[i])) coder.fail("VXGraphic: bad kerning value");
        }
        kernArray_ = std::move(k);
    }
    if (!textColor_) textColor_ = kit::Color::black()->copy();
    color_ = textColor_;
    if (v < 310) getDrawRectFromScratch();
    // Comes after font and colour are settled, because the render attributes hold both.
    reestablishVars();
    getRenderDict();
    getReadyToDisplay();
}

}  // namespace pellum
