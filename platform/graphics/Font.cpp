/*
 * Turns a font name into a font file, and text into glyph numbers, advances and outlines, with
 * fontconfig doing the search and Qt's raw fonts reading the data. Names lead to files and files
 * to shared FontFace objects; a Font adds a name, a size and a matrix to its face. Text passes
 * through glyphsFor, which marks glyphs borrowed from another face, and glyphPath reads that mark
 * to find the right outline. Measures are taken in font units, divided down to ems, and scaled by
 * size or matrix last. The shared tables and the faces' caches change under gFontLock, and small
 * caches in each thread spare most lookups the lock.
 */
#include "platform/graphics/Font.h"

#include <fontconfig/fontconfig.h>

#include <QFont>
#include <QPainterPath>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace kit {

KIT_DEFINE_CLASS(Font, Object, 0)

// One font file, loaded once at one pixel per font unit.
struct FontFace {
    // The key of the face in gFaces, and what other threads open to get a raw font of their own.
    std::string file;
    QRawFont raw;  // of the thread that made the face; other threads load their own
    std::thread::id owner = std::this_thread::get_id();
    // Units per em. The raw font is opened at this many pixels, so what it measures in pixels is
    // in font units: with 1000, an advance of 500 is half an em.
    double upem = 1000;
    // Outlines in em units with y upwards, as lockedGlyphPath stores them. Entries are never
    // erased, because glyphPath hands out references to them.
    mutable std::unordered_map<unsigned, QPainterPath> glyphs;
    // Filled only by the owner thread in rawFontAtPixelSize; other threads keep such a list of
    // their own.
    mutable std::vector<std::tuple<double, int, QRawFont>> sized;  // by pixel size and turn
    mutable std::unordered_map<unsigned, double> advances;  // in font units, by glyph
};

namespace {

struct StandardName {
    const char* name;
    const char* face;
};

// The 35 standard PostScript fonts and the URW faces that carry them.
constexpr StandardName kStandard[] = {
    {"Times-Roman", "NimbusRoman-Regular"},
    {"Times-Bold", "NimbusRoman-Bold"},
    {"Times-Italic", "NimbusRoman-Italic"},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
    {"Helvetica", "NimbusSans-Regular"},
    {"Helvetica-Bold", "NimbusSans-Bold"},
    {"Helvetica-Oblique", "NimbusSans-Italic"},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
    {"Helvetica-Narrow", "NimbusSansNarrow-Regular"},
    {"Helvetica-Narrow-Bold", "NimbusSansNarrow-Bold"},
    {"Helvetica-Narrow-Oblique", "NimbusSansNarrow-Oblique"},
    {"Helvetica-Narrow-BoldOblique", "NimbusSansNarrow-BoldOblique"},
    {"Courier", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "NimbusMonoPS-Bold"},
    {"Courier-Oblique", "NimbusMonoPS-Italic"},
    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
    {"Symbol", "StandardSymbolsPS"},
    {"ZapfDingbats", "D050000L"},
    {"ZapfChancery-MediumItalic", "Z003-MediumItalic"},
    {"AvantGarde-Book", "URWGothic-Book"},
    {"AvantGarde-BookOblique", "URWGothic-BookOblique"},
    {"AvantGarde-Demi", "URWGothic-Demi"},
    {"AvantGarde-DemiOblique", "URWGothic-DemiOblique"},
    {"Bookman-Light", "URWBookman-Light"},
    {"Bookman-LightItalic", "URWBookman-LightItalic"},
    {"Bookman-Demi", "URWBookman-Demi"},
    {"Bookman-DemiItalic", "URWBookman-DemiItalic"},
    {"NewCenturySchlbk-Roman", "C059-Roman"},
    {"NewCenturySchlbk-Bold", "C059-Bold"},
    {"NewCenturySchlbk-Italic", "C059-Italic"},
    {"NewCenturySchlbk-BoldItalic", "C059-BdIta"},
    {"Palatino-Roman", "P052-Roman"},
    {"Palatino-Bold", "P052-Bold"},
    {"Palatino-Italic", "P052-Italic"},
    {"Palatino-BoldItalic", "P052-BoldItalic"},
};

// Rank of a font file: outline formats Qt loads best come first.
int fileRank(const std::string& f) {
    // The length is tested first, so that a name shorter than the ending cannot make the start
    // position wrap around.
    auto ends = [&](const char* e) {
        size_t n = std::strlen(e);
        return f.size() >= n && f.compare(f.size() - n, n, e) == 0;
    };
    if (ends(".otf")) return 0;
    if (ends(".ttf")) return 1;
    return 2;
}

// Lists the installed fonts with this PostScript name and keeps the file of the lowest rank: of a
// .ttf and an .otf the .otf wins, and of two equals the first one listed stays. An empty result
// means that no font has the name, which sends resolveFile on to its next step.
std::string fileForPostScriptName(const std::string& psName) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(psName.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* fs = FcFontList(nullptr, pat, os);
    std::string best;
    if (fs) {
        for (int i = 0; i < fs->nfont; ++i) {
            FcChar8* file = nullptr;
            FcChar8* ps = nullptr;
            if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            if (FcPatternGetString(fs->fonts[i], FC_POSTSCRIPT_NAME, 0, &ps) != FcResultMatch) continue;
            // The listed name must be the same byte for byte, so a font that fontconfig matched
            // more loosely is passed over.
            if (psName != reinterpret_cast<const char*>(ps)) continue;
            // The string belongs to the font set, so it is copied before the set is destroyed.
            std::string f = reinterpret_cast<const char*>(file);
            if (best.empty() || fileRank(f) < fileRank(best)) best = f;
        }
        FcFontSetDestroy(fs);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return best;
}

// Family and style from "Family-Style", then fontconfig's best match.
std::string fileForFamilyAndStyle(const std::string& psName) {
    std::string family = psName, style;
    // The split is at the first dash: "Foo-Bold-Italic" gives the family "Foo" and the style
    // "Bold-Italic". Without a dash the whole name is the family and no style is asked for.
    size_t dash = psName.find('-');
    if (dash != std::string::npos) {
        family = psName.substr(0, dash);
        style = psName.substr(dash + 1);
    }
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!style.empty()) FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    // Fontconfig expects both substitutions before a match: the first applies the configured
    // aliases, the second fills in what the pattern leaves open.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    // A match is the nearest font, not an exact one, so a name that nobody installed usually still
    // yields a file. That is why resolveFile tries this last.
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    std::string out;
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) out = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return out;
}

// Guards the name, file and fallback tables and the caches inside the faces. It is not recursive:
// code that runs with it held, such as faceForFile, resolveFile and rawHere, must not take it
// again.
std::mutex gFontLock;
// The transparent comparison lets faceForName search with a string_view without building a string
// first.
std::map<std::string, std::string, std::less<>> gNameToFile;
// Faces live to the end of the process: their raw fonts must not be released after the
// font system's own statics are gone.
std::map<std::string, std::shared_ptr<FontFace>>& gFaces = *new std::map<std::string, std::shared_ptr<FontFace>>;

// A font engine serves the thread that made it: the face's raw font on its own thread, a
// raw font of this thread's own elsewhere.
const QRawFont& rawHere(const FontFace& face) {
    // An invalid raw font is returned as it is, on whichever thread, so that the file is not tried
    // again and the caller sees isValid() fail.
    if (std::this_thread::get_id() == face.owner || !face.raw.isValid()) return face.raw;
    // Keyed by address, which works because gFaces never lets a face go and no address is used
    // twice. The map's elements stay in place when it grows, so returned references hold until the
    // thread ends.
    thread_local std::unordered_map<const FontFace*, QRawFont> mine;
    auto it = mine.find(&face);
    if (it == mine.end())
        it = mine.emplace(&face, QRawFont(QString::fromStdString(face.file), face.upem, QFont::PreferNoHinting)).first;
    return it->second;
}

// The caller holds gFontLock. The face is stored even when its file cannot be loaded: it then has
// an invalid raw font, later requests get the same face, and the message is printed once per file.
std::shared_ptr<FontFace> faceForFile(const std::string& file) {
    auto it = gFaces.find(file);
    if (it != gFaces.end()) return it->second;
    auto face = std::make_shared<FontFace>();
    face->file = file;
    // Opened at an arbitrary size just to learn the units per em, which the real raw font needs as
    // its pixel size.
    QRawFont probe(QString::fromStdString(file), 100);
    if (probe.isValid()) {
        face->upem = probe.unitsPerEm() > 0 ? probe.unitsPerEm() : 1000;
        face->raw = QRawFont(QString::fromStdString(file), face->upem, QFont::PreferNoHinting);
    } else {
        std::fprintf(stderr, "Font file %s cannot be loaded\n", file.c_str());
    }
    gFaces.emplace(file, face);
    return face;
}

// Keeps the lock through the whole search, so two threads asking for a new name do not both
// search. Names that resolve to one file share one face.
std::shared_ptr<FontFace> faceForName(std::string_view name) {
    std::lock_guard<std::mutex> lock(gFontLock);
    auto it = gNameToFile.find(name);
    std::string file;
    if (it != gNameToFile.end()) {
        file = it->second;
    } else {
        file = Font::resolveFile(name);
        gNameToFile.emplace(std::string(name), file);
    }
    return faceForFile(file);
}

}  // namespace

// The view returned points at a string literal and stays valid. It is empty for a name outside the
// table, which resolveFile and isStandardName both test for.
std::string_view Font::standardFaceName(std::string_view name) {
    for (const StandardName& s : kStandard)
        if (name == s.name) return s.face;
    return {};
}

// Goes from the most exact to the loosest answer. "Times-Bold" is sought as NimbusRoman-Bold, then
// under its own PostScript name, then as the nearest font to family "Times", style "Bold". It
// reads no shared table and takes no lock, since faceForName calls it with gFontLock held.
std::string Font::resolveFile(std::string_view name) {
    std::string n(name);
    std::string_view face = standardFaceName(name);
    std::string file;
    if (!face.empty()) file = fileForPostScriptName(std::string(face));
    if (file.empty()) file = fileForPostScriptName(n);
    if (file.empty()) file = fileForFamilyAndStyle(n);
    return file;
}

Font::Font() : name_("Helvetica"), size_(12), matrix_(Matrix::scaling(12, 12)), face_(faceForName("Helvetica")) {}

Ref<Font> Font::fontWithName(std::string_view name, float size) {
    Ref<Font> f = make<Font>();
    f->name_.assign(name);
    f->size_ = size;
    f->matrix_ = Matrix::scaling(size, size);
    // The constructor has already set the Helvetica face, so only other names need a lookup.
    if (name != "Helvetica") f->face_ = faceForName(name);
    return f;
}

// Only the matrix changes. The name, the face and size_ are carried over, so ascender, descender
// and capHeight, which use size_, do not follow the transform.
Ref<Font> Font::transformed(const Matrix& m) const {
    Ref<Font> f = make<Font>(*this);
    f->matrix_ = matrix_.then(m);
    return f;
}

Ref<Font> Font::withSize(float size) const {
    Ref<Font> f = make<Font>(*this);
    // The matrix is scaled by the ratio of the sizes, which keeps any rotation or slant: from 12
    // to 18 the four factors grow by 1.5 while the translation stays. A size of zero has no ratio,
    // so the matrix is then left alone.
    double k = size_ != 0 ? size / size_ : 1;
    f->matrix_ = Matrix(matrix_.a * k, matrix_.b * k, matrix_.c * k, matrix_.d * k, matrix_.tx, matrix_.ty);
    f->size_ = size;
    return f;
}

std::string Font::fileName() const { return face_ ? face_->file : std::string(); }

bool Font::isStandardName() const { return !standardFaceName(name_).empty(); }

namespace {
// Glyph numbers of a face that came in place of the font's own carry the face's number in
// their top byte.
constexpr unsigned kFallbackShift = 24;
// The largest number that fits in the top byte above kFallbackShift; it also fits the unsigned
// char in gFallbackFor.
constexpr unsigned kMaxFallbacks = 255;
std::shared_ptr<FontFace> gFallbacks[kMaxFallbacks + 1];  // under gFontLock; 0 is the font's own
// The next free number. It starts at 1 because 0 means the font's own face, and it ends at 256
// when the table is full. Numbers are never reused, since glyph numbers already handed out contain
// them.
unsigned gFallbackCount = 1;
std::unordered_map<char32_t, unsigned char> gFallbackFor;  // character -> face number, 0 none

// Validity is tested on the face's own raw font, so a file that failed to load is not opened again
// by each thread.
bool hasCharacter(const FontFace& face, char32_t cp) {
    return face.raw.isValid() && rawHere(face).supportsCharacter(uint(cp));
}

// The number of a face that has the character, found through fontconfig; 0 when none has
// it. Faces found before are asked first, so one face serves a whole script.
unsigned fallbackFor(char32_t cp) {
    // Held during the fontconfig search as well, so one character is not searched for twice at
    // once and no number is given to two faces.
    std::lock_guard<std::mutex> lock(gFontLock);
    auto it = gFallbackFor.find(cp);
    if (it != gFallbackFor.end()) return it->second;
    unsigned found = 0;
    for (unsigned i = 1; i < gFallbackCount && !found; ++i)
        if (hasCharacter(*gFallbacks[i], cp)) found = i;
    // With all 255 numbers given out no search is made, and a character that none of those faces
    // has gets 0.
    if (!found && gFallbackCount <= kMaxFallbacks) {
        FcPattern* pat = FcPatternCreate();
        FcCharSet* cs = FcCharSetCreate();
        FcCharSetAddChar(cs, FcChar32(cp));
        FcPatternAddCharSet(pat, FC_CHARSET, cs);
        FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        // Sorted by closeness to the pattern and untrimmed, so fonts that add no new characters
        // are listed too. The loop takes the first that is an outline font, has the character and
        // loads in Qt.
        FcFontSet* fs = FcFontSort(nullptr, pat, FcFalse, nullptr, &res);
        for (int i = 0; fs && i < fs->nfont && !found; ++i) {
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            FcBool outline = FcFalse;
            if (FcPatternGetCharSet(fs->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, FcChar32(cp)))
                continue;
            if (FcPatternGetBool(fs->fonts[i], FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) continue;
            if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            std::shared_ptr<FontFace> face = faceForFile(reinterpret_cast<const char*>(file));
            // Fontconfig's character set and what Qt can load may disagree, so the face itself is
            // asked before it gets a number.
            if (!hasCharacter(*face, cp)) continue;
            unsigned n = 1;
            while (n < gFallbackCount && gFallbacks[n] != face) ++n;
            if (n == gFallbackCount) gFallbacks[gFallbackCount++] = face;
            found = n;
        }
        if (fs) FcFontSetDestroy(fs);
        FcCharSetDestroy(cs);
        FcPatternDestroy(pat);
    }
    // Misses are remembered as 0 too, so an unavailable character costs one search. Past 65536
    // entries nothing more is stored, and new characters are looked up each time.
    if (gFallbackFor.size() < 65536) gFallbackFor.emplace(cp, static_cast<unsigned char>(found));
    return found;
}

std::shared_ptr<FontFace> fallbackFace(unsigned n) {
    std::lock_guard<std::mutex> lock(gFontLock);
    return n < gFallbackCount ? gFallbacks[n] : nullptr;
}

// What a thread asked of the faces last, kept by the thread: threads laying out text at
// once do not queue for the lock. Faces live to the end of the process, and what they
// answer for a glyph does not change.
template <class T>
class ThreadKept {
public:
    // The pointer leads into the slot itself and holds only until the next keep() that lands
    // there.
    T* find(const FontFace& face, unsigned glyph) {
        Entry& e = slot(face, glyph);
        return e.face == &face && e.glyph == glyph ? &e.value : nullptr;
    }
    void keep(const FontFace& face, unsigned glyph, const T& value) {
        // Each slot holds one entry, and a newcomer replaces it. A lost entry costs only another
        // question to the face.
        Entry& e = slot(face, glyph);
        e.face = &face;
        e.glyph = glyph;
        e.value = value;
    }

private:
    struct Entry {
        const FontFace* face = nullptr;
        unsigned glyph = 0;
        T value{};
    };
    Entry& slot(const FontFace& face, unsigned glyph) {
        // The shift drops address bits that alignment leaves alike, and the multiplier spreads the
        // faces over the slots. Within one face, glyphs 0 to 1023 all land in different slots,
        // because the exclusive-or only permutes them.
        const std::size_t h = glyph ^ (reinterpret_cast<std::uintptr_t>(&face) >> 4) * 0x9e3779b9u;
        return entries_[h % entries_.size()];
    }
    std::array<Entry, 1024> entries_;
};

// The glyphs' advances in font units. Asking the font engine loads each glyph again, so
// the face keeps what it has answered.
void advancesFor(const FontFace& face, const QList<quint32>& idx, std::vector<double>& out) {
    out.resize(std::size_t(idx.size()));
    thread_local ThreadKept<double> kept;
    qsizetype have = 0;
    // The quick way, without the lock: it serves when the thread still has every glyph. The first
    // miss ends it, and the steps below then fill the whole list.
    for (; have < idx.size(); ++have) {
        const double* a = kept.find(face, idx[have]);
        if (!a) break;
        out[std::size_t(have)] = *a;
    }
    if (have == idx.size()) return;
    QList<quint32> missing;
    {
        std::lock_guard<std::mutex> lock(gFontLock);
        for (qsizetype i = 0; i < idx.size(); ++i) {
            auto it = face.advances.find(idx[i]);
            if (it != face.advances.end()) out[std::size_t(i)] = it->second;
            else missing.push_back(idx[i]);
        }
    }
    if (!missing.isEmpty()) {
        // Asked without the lock, so other threads go on meanwhile. Two threads may ask for the
        // same glyph; both store the same answer.
        QList<QPointF> adv = rawHere(face).advancesForGlyphIndexes(missing);
        std::lock_guard<std::mutex> lock(gFontLock);
        for (qsizetype i = 0; i < missing.size() && i < adv.size(); ++i) face.advances[missing[i]] = adv[i].x();
        // Reading with [] gives 0 to a glyph for which the engine returned no advance, so every
        // place in out is filled.
        for (qsizetype i = 0; i < idx.size(); ++i) out[std::size_t(i)] = face.advances[idx[i]];
    }
    for (qsizetype i = 0; i < idx.size(); ++i) kept.keep(face, idx[i], out[std::size_t(i)]);
}

// The text's glyphs and their advances in em units: the face's own, and for characters it
// lacks those of a face that has them.
void glyphsFor(const FontFace& face, std::string_view utf8, std::vector<unsigned>& glyphs, std::vector<double>& em) {
    QString s = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    QList<quint32> idx = rawHere(face).glyphIndexesForString(s);
    thread_local std::vector<double> adv;
    advancesFor(face, idx, adv);
    glyphs.assign(idx.begin(), idx.end());
    em.resize(adv.size());
    for (size_t i = 0; i < adv.size(); ++i) em[i] = adv[i] / face.upem;
    // Glyph 0 is the one a font shows for characters it lacks. Without any there is nothing to
    // replace.
    if (!idx.contains(0u)) return;
    const QList<uint> cps = s.toUcs4();
    // Replacing needs one glyph per character, to know which character a missing glyph stands for.
    // When the counts differ the text keeps the face's own glyphs.
    if (cps.size() != idx.size()) return;
    for (qsizetype i = 0; i < idx.size(); ++i) {
        const char32_t cp = cps[i];
        // Control characters, below 0x20 and from 0x7F to 0x9F, are not looked up in other faces.
        if (idx[i] != 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) continue;
        const unsigned n = fallbackFor(cp);
        std::shared_ptr<FontFace> fb = n ? fallbackFace(n) : nullptr;
        if (!fb) continue;
        QList<quint32> one = rawHere(*fb).glyphIndexesForString(QString::fromUcs4(&cp, 1));
        // A number that reaches into the top byte would be mixed up with the face's number, so
        // such a glyph is not used.
        if (one.size() != 1 || one[0] == 0 || one[0] >= (1u << kFallbackShift)) continue;
        std::vector<double> a;
        advancesFor(*fb, one, a);
        // Glyph 36 of face 2 becomes 0x02000024. Its advance is divided by the units per em of the
        // face it came from, which may differ from this one's.
        glyphs[std::size_t(i)] = one[0] | (n << kFallbackShift);
        em[std::size_t(i)] = a.empty() ? 0 : a[0] / fb->upem;
    }
}
}  // namespace

bool Font::isFallbackGlyph(unsigned glyph) { return glyph >> kFallbackShift != 0; }

// emX receives where each glyph starts: advances of 0.5 and 0.25 em give 0 and 0.5, and emAdvance
// 0.75. Summing in double keeps rounding from piling up over long text. Empty text or a face that
// did not load gives empty lists and 0.
void Font::layout(std::string_view utf8, std::vector<unsigned>& glyphs, std::vector<float>& emX,
                  float* emAdvance) const {
    glyphs.clear();
    emX.clear();
    double x = 0;
    if (face_ && face_->raw.isValid() && !utf8.empty()) {
        thread_local std::vector<double> adv;
        glyphsFor(*face_, utf8, glyphs, adv);
        for (double a : adv) {
            emX.push_back(float(x));
            x += a;
        }
    }
    if (emAdvance) *emAdvance = float(x);
}

Point Font::advance(std::string_view utf8) const {
    if (!face_ || !face_->raw.isValid() || utf8.empty()) return {};
    thread_local std::vector<unsigned> glyphs;
    thread_local std::vector<double> adv;
    glyphsFor(*face_, utf8, glyphs, adv);
    double x = 0;
    for (double a : adv) x += a;
    // The sum is in ems and the matrix holds the size, so 0.75 em in a plain 12 point font comes
    // to 9.
    return matrix_.transformDelta({float(x), 0});
}

namespace {
// The outline the face keeps for the glyph (the face's own number, or a face's in place of
// it), made when it has none; null for a glyph of no face.
const QPainterPath* lockedGlyphPath(const FontFace& own, unsigned glyph) {
    std::lock_guard<std::mutex> lock(gFontLock);
    const FontFace* face = &own;
    if (const unsigned n = glyph >> kFallbackShift) {
        if (n >= gFallbackCount) return nullptr;
        face = gFallbacks[n].get();
    }
    // The face's own number of the glyph keys its cache.
    auto it = face->glyphs.find(glyph);
    if (it != face->glyphs.end()) return &it->second;
    // The mask removes the face's number: 0x02000024 asks face 2 for glyph 0x24.
    QPainterPath p = rawHere(*face).pathForGlyph(glyph & ((1u << kFallbackShift) - 1));
    // Qt's outlines have y downwards; the negative factor turns them up. With 1000 units per em
    // the point (500, -700) becomes (0.5, 0.7).
    QTransform t = QTransform::fromScale(1.0 / face->upem, -1.0 / face->upem);
    // An element of an unordered_map keeps its address when the map grows, so the pointer may be
    // used after the lock is released.
    return &face->glyphs.emplace(glyph, t.map(p)).first->second;
}
}  // namespace

const QPainterPath& Font::glyphPath(unsigned glyph) const {
    static const QPainterPath empty;
    if (!face_ || !face_->raw.isValid()) return empty;
    // The face keeps each outline where it put it: a thread keeps where.
    thread_local ThreadKept<const QPainterPath*> kept;
    if (const QPainterPath* const* p = kept.find(*face_, glyph)) return **p;
    const QPainterPath* path = lockedGlyphPath(*face_, glyph);
    // Returning before keep() means a null pointer is never stored, which the dereference above
    // relies on.
    if (!path) return empty;
    kept.keep(*face_, glyph, path);
    return *path;
}

void Font::outline(std::string_view utf8, std::vector<OutlineElement>& out) const {
    std::vector<unsigned> glyphs;
    std::vector<float> emX;
    layout(utf8, glyphs, emX, nullptr);
    // The glyph's offset is added in ems, before the matrix, so a rotated font moves its glyphs
    // along the rotated baseline.
    auto user = [&](float ox, double x, double y) { return matrix_.transformDelta({float(ox + x), float(y)}); };
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const QPainterPath& p = glyphPath(glyphs[g]);
        float o = emX[g];
        bool open = false;
        Point start{};
        int n = p.elementCount();
        for (int i = 0; i < n; ++i) {
            QPainterPath::Element e = p.elementAt(i);
            if (e.type == QPainterPath::MoveToElement) {
                // A QPainterPath has no element for closing, so each subpath is closed when the
                // next one begins, and the last one after the loop.
                if (open) out.push_back({OutlineElement::ClosePath, {}});
                start = user(o, e.x, e.y);
                out.push_back({OutlineElement::MoveTo, {start}});
                open = true;
            } else if (e.type == QPainterPath::LineToElement) {
                Point q = user(o, e.x, e.y);
                bool last = i + 1 >= n || p.elementAt(i + 1).type == QPainterPath::MoveToElement;
                // The closing line back to the start is the closepath itself.
                if (last && std::fabs(q.x - start.x) < 1e-4f && std::fabs(q.y - start.y) < 1e-4f) continue;
                out.push_back({OutlineElement::LineTo, {q}});
            } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
                QPainterPath::Element e2 = p.elementAt(i + 1), e3 = p.elementAt(i + 2);
                out.push_back({OutlineElement::CurveTo,
                               {user(o, e.x, e.y), user(o, e2.x, e2.y), user(o, e3.x, e3.y)}});
                // Qt stores a curve as three elements, two control points and the end point; the
                // two already read are skipped.
                i += 2;
            }
        }
        if (open) out.push_back({OutlineElement::ClosePath, {}});
    }
}

float Font::ascender() const { return face_ && face_->raw.isValid() ? float(rawHere(*face_).ascent() / face_->upem * size_) : 0; }
// Qt gives the descent as a positive distance below the baseline, and the sign is turned: 200
// units of 1000 at size 12 give -2.4.
float Font::descender() const { return face_ && face_->raw.isValid() ? float(-rawHere(*face_).descent() / face_->upem * size_) : 0; }
float Font::capHeight() const { return face_ && face_->raw.isValid() ? float(rawHere(*face_).capHeight() / face_->upem * size_) : 0; }

Rect Font::boundingRectForCharacter(std::string_view utf8Char) const {
    if (!face_ || !face_->raw.isValid() || utf8Char.empty()) return {};
    std::vector<unsigned> idx;
    std::vector<double> adv;
    glyphsFor(*face_, utf8Char, idx, adv);
    if (idx.empty()) return {};
    // Only the first glyph counts, however long the text. The box is scaled by size_ alone, so a
    // rotation in the matrix does not show in it.
    QRectF r = glyphPath(idx[0]).boundingRect();
    return {float(r.x() * size_), float(r.y() * size_), float(r.width() * size_), float(r.height() * size_)};
}

QRawFont Font::rawFontAtPixelSize(double px, int turnSlot) const {
    if (!face_ || !face_->raw.isValid()) return QRawFont();
    // The slot only serves as part of the key: raw fonts of one size in different slots are opened
    // alike but are separate objects.
    const int slot = std::clamp(turnSlot, 0, kTurnSlots - 1);
    constexpr std::size_t kKept = 96;
    if (std::this_thread::get_id() != face_->owner) {
        thread_local std::vector<std::tuple<const FontFace*, double, int, QRawFont>> mine;
        for (auto& [face, size, turn, raw] : mine)
            if (face == face_.get() && size == px && turn == slot) return raw;
        // The oldest entry goes first when the list is full. Callers hold their own copies of a
        // QRawFont, which share its data, so dropping an entry does not take the font from them.
        if (mine.size() >= kKept) mine.erase(mine.begin());
        mine.emplace_back(face_.get(), px, slot, QRawFont(QString::fromStdString(face_->file), px, QFont::PreferNoHinting));
        return std::get<3>(mine.back());
    }
    std::lock_guard<std::mutex> lock(gFontLock);
    for (auto& [size, turn, raw] : face_->sized)
        if (size == px && turn == slot) return raw;
    if (face_->sized.size() >= kKept) face_->sized.erase(face_->sized.begin());
    QRawFont r(QString::fromStdString(face_->file), px, QFont::PreferNoHinting);
    face_->sized.emplace_back(px, slot, r);
    return std::get<2>(face_->sized.back());
}

QRawFont Font::embeddableRawFontAtPixelSize(double px) const {
    QRawFont plain = rawFontAtPixelSize(px);
    // The font database needs a running QGuiApplication; without one the font opened from the file
    // is the answer.
    if (!face_ || !plain.isValid() || !QGuiApplication::instance()) return plain;
    // A lock apart from gFontLock, which rawFontAtPixelSize has already released by now.
    static std::mutex lock;
    static std::map<std::string, QString> families;  // file -> family in the database
    std::lock_guard<std::mutex> guard(lock);
    auto it = families.find(face_->file);
    if (it == families.end()) {
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(face_->file));
        // A file that cannot be registered is stored with an empty family, so registration is
        // tried once per file and later calls return the plain font at once.
        it = families.emplace(face_->file, id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0)).first;
    }
    if (it->second.isEmpty()) return plain;
    QFont font(it->second);
    font.setStyleName(plain.styleName());
    // QFont takes whole pixels of at least 1: 11.6 becomes 12 and 0.3 becomes 1, so the result's
    // size can differ from px.
    font.setPixelSize(std::max(1, int(std::lround(px))));
    font.setHintingPreference(QFont::PreferNoHinting);
    QRawFont raw = QRawFont::fromFont(font);
    // The same face, though perhaps from another file of it: its glyphs are found by
    // character.
    if (!raw.isValid() || raw.familyName() != plain.familyName() || raw.styleName() != plain.styleName())
        return plain;
    return raw;
}

// size_ is not compared, so fonts with one name and equal matrices are equal even if their sizes
// differ. A null pointer or another class fails the cast and gives false.
bool Font::isEqual(const Object* other) const {
    auto* o = dynamic_cast<const Font*>(other);
    return o && o->name_ == name_ && o->matrix_ == matrix_;
}

// std::to_string writes six decimals, as in "Helvetica 12.000000".
std::string Font::description() const { return name_ + " " + std::to_string(size_); }

}  // namespace kit
