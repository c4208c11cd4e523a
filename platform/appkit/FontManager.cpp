/*
 * Turns a font family with bold and italic flags into a PostScript name and back, and applies the
 * chosen font change to fonts. Both directions try the table of standard faces first, then a
 * cache, then fontconfig, and at last build or take apart the name by its spelling, so they answer
 * for fonts that are not installed too. The choose methods only record a change; the convert
 * methods read it later and apply it to each font they are given.
 */
#include "platform/appkit/FontManager.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <map>
#include <mutex>

namespace kit {

namespace {

struct Faces {
    const char* family;
    const char* names[4];  // regular, bold, italic, bold italic
};

// The order of the names is the index k of postScriptName: bit 0 is bold, bit 1 italic. A family
// with one face repeats it so that each index holds a name; looking such a name up stops at index
// 0, neither bold nor italic.
const Faces standardFaces[] = {
    {"Helvetica", {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}},
    {"Helvetica Narrow", {"Helvetica-Narrow", "Helvetica-Narrow-Bold", "Helvetica-Narrow-Oblique", "Helvetica-Narrow-BoldOblique"}},
    {"Times", {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
    {"Courier", {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
    {"AvantGarde", {"AvantGarde-Book", "AvantGarde-Demi", "AvantGarde-BookOblique", "AvantGarde-DemiOblique"}},
    {"Bookman", {"Bookman-Light", "Bookman-Demi", "Bookman-LightItalic", "Bookman-DemiItalic"}},
    {"New Century Schoolbook", {"NewCenturySchlbk-Roman", "NewCenturySchlbk-Bold", "NewCenturySchlbk-Italic", "NewCenturySchlbk-BoldItalic"}},
    {"Palatino", {"Palatino-Roman", "Palatino-Bold", "Palatino-Italic", "Palatino-BoldItalic"}},
    {"Symbol", {"Symbol", "Symbol", "Symbol", "Symbol"}},
    {"Zapf Chancery", {"ZapfChancery-MediumItalic", "ZapfChancery-MediumItalic", "ZapfChancery-MediumItalic", "ZapfChancery-MediumItalic"}},
    {"Zapf Dingbats", {"ZapfDingbats", "ZapfDingbats", "ZapfDingbats", "ZapfDingbats"}},
};

struct Traits {
    std::string family;
    bool bold = false;
    bool italic = false;
};

// Guards both caches. It is not recursive, so postScriptName and familyAndTraits must not call
// each other while they hold it; convertFontName calls them one after the other, which is fine.
std::mutex cacheLock;
// Names that documents bring are many; the caches forget everything past this many.
constexpr std::size_t kCacheLimit = 4096;
std::map<std::string, std::string> nameCache;  // "family|b|i" -> name
std::map<std::string, Traits> traitsCache;     // name -> traits

// Ignores the case of ASCII letters; the casts matter because tolower is undefined for negative
// char values, which UTF-8 names can contain.
bool sameFamily(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Returns a copy because the string belongs to the pattern and dies with it; a missing property
// gives an empty string.
std::string fcString(FcPattern* p, const char* key) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, key, 0, &s) != FcResultMatch || !s) return {};
    return reinterpret_cast<const char*>(s);
}

// The PostScript name of an installed face of exactly that family, or empty.
std::string installedFace(const std::string& family, bool bold, bool italic) {
    std::string out;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
        // FcFontMatch answers with the nearest font even when the family is not installed. Without
        // this comparison an unknown family would get the name of some substitute.
        if (sameFamily(fcString(m, FC_FAMILY), family)) out = fcString(m, FC_POSTSCRIPT_NAME);
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return out;
}

// Lists fonts instead of matching them, so an unknown name yields an empty set and false, not a
// substitute. The first font listed decides.
bool installedTraits(const std::string& name, Traits* t) {
    bool found = false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
    if (FcFontSet* fs = FcFontList(nullptr, pat, os)) {
        if (fs->nfont > 0) {
            FcPattern* p = fs->fonts[0];
            t->family = fcString(p, FC_FAMILY);
            // These defaults stand when the face lacks a weight or slant. Demibold and heavier
            // count as bold, and any slant but roman as italic.
            int w = FC_WEIGHT_REGULAR, s = FC_SLANT_ROMAN;
            FcPatternGetInteger(p, FC_WEIGHT, 0, &w);
            FcPatternGetInteger(p, FC_SLANT, 0, &s);
            t->bold = w >= FC_WEIGHT_DEMIBOLD;
            t->italic = s != FC_SLANT_ROMAN;
            found = !t->family.empty();
        }
        FcFontSetDestroy(fs);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return found;
}

}  // namespace

FontManager& FontManager::sharedFontManager() {
    static FontManager m;
    return m;
}

// Always gives a usable name: from the table, the cache, an installed face, or one made up from
// the family. The standard families return before the lock is taken.
std::string FontManager::postScriptName(std::string_view familyIn, bool bold, bool italic) {
    std::string family(familyIn);
    // Bold italic gives 1 + 2 = 3, the last name of a table row and the last suffix below.
    int k = (bold ? 1 : 0) + (italic ? 2 : 0);
    for (const auto& f : standardFaces)
        if (sameFamily(f.family, family)) return f.names[k];
    // The family goes in as spelled, so "Foo" and "foo" have separate entries.
    std::string key = family + "|" + char('0' + k);
    std::lock_guard<std::mutex> g(cacheLock);
    auto it = nameCache.find(key);
    if (it != nameCache.end()) return it->second;
    std::string name = installedFace(family, bold, italic);
    // The URW faces of the standard fonts go by the standard names.
    for (const auto& f : standardFaces)
        for (const char* n : f.names)
            if (!name.empty() && Font::standardFaceName(n) == name) {
                name = n;
                break;
            }
    // No installed face: drops spaces, non-ASCII bytes and the delimiters of PostScript, which
    // would end a name early. "My Font (X)" in bold becomes "MyFontX-Bold"; a family with nothing
    // left falls back to Helvetica.
    if (name.empty()) {
        for (char c : family)
            if (c > ' ' && c < 0x7F && c != '(' && c != ')' && c != '/' && c != '[' && c != ']' && c != '{' &&
                c != '}' && c != '<' && c != '>' && c != '%')
                name.push_back(c);
        if (name.empty()) name = "Helvetica";
        static const char* suffix[4] = {"", "-Bold", "-Italic", "-BoldItalic"};
        name += suffix[k];
    }
    if (nameCache.size() >= kCacheLimit) nameCache.clear();
    if (traitsCache.size() >= kCacheLimit) traitsCache.clear();
    nameCache[key] = name;
    Traits t{family, bold, italic};
    // Lets familyAndTraits find the family as it was spelled, such as "My Font" for "MyFont-Bold",
    // which the name alone no longer tells. An entry already there is kept.
    traitsCache.emplace(name, t);
    return name;
}

// Searches the lowercased style for parts of words, so "SemiBold" and "Demi Oblique" both count as
// bold, and the second as italic too.
std::string FontManager::postScriptNameForFamilyStyle(std::string_view family, std::string_view style) {
    std::string st(style);
    for (auto& c : st) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool bold = st.find("bold") != std::string::npos || st.find("demi") != std::string::npos ||
                st.find("black") != std::string::npos || st.find("heavy") != std::string::npos;
    bool italic = st.find("italic") != std::string::npos || st.find("oblique") != std::string::npos;
    return postScriptName(family, bold, italic);
}

// Each of the three result pointers may be null. The answer for a name outside the table is
// cached, guessed ones included.
void FontManager::familyAndTraits(std::string_view nameIn, std::string* family, bool* bold, bool* italic) {
    std::string name(nameIn);
    Traits t;
    bool found = false;
    for (const auto& f : standardFaces)
        for (int k = 0; k < 4 && !found; ++k)
            if (name == f.names[k]) {
                t = {f.family, (k & 1) != 0, (k & 2) != 0};
                found = true;
            }
    if (!found) {
        std::lock_guard<std::mutex> g(cacheLock);
        auto it = traitsCache.find(name);
        if (it != traitsCache.end()) {
            t = it->second;
        } else {
            if (!installedTraits(name, &t)) {
                t.family = name;
                size_t dash = name.rfind('-');
                // Splits at the last dash only when the rest is a known style: "Foo-BoldItalic"
                // gives Foo with both traits and "Foo-Roman" plain Foo, but "Foo-Light" stays
                // whole as the family. A leading dash never splits, as the family would be empty.
                if (dash != std::string::npos && dash > 0) {
                    std::string style = name.substr(dash + 1);
                    t.bold = style.find("Bold") != std::string::npos || style.find("Demi") != std::string::npos;
                    t.italic = style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
                    if (t.bold || t.italic || style == "Roman" || style == "Regular") t.family = name.substr(0, dash);
                }
            }
            if (traitsCache.size() >= kCacheLimit) traitsCache.clear();
            traitsCache.emplace(name, t);
        }
    }
    if (family) *family = t.family;
    if (bold) *bold = t.bold;
    if (italic) *italic = t.italic;
}

void FontManager::setSelectedFont(const Ref<Font>& f, bool isMultiple) {
    selected_ = f;
    multiple_ = isMultiple;
}

// Records face and size together; when converted, an empty name or a size of 0 leaves that part of
// the font as it was.
void FontManager::chooseFace(const std::string& postScriptName, float size) {
    face_ = postScriptName;
    size_ = size;
    change_ = Change::Face;
}

void FontManager::chooseSize(float size) {
    size_ = size;
    change_ = Change::Size;
}

// Trait changes take the name apart, set one flag and build the name again, so the other trait
// survives: adding bold to Times-Italic gives Times-BoldItalic. Changes of size alone return the
// name untouched.
std::string FontManager::convertFontName(const std::string& name) const {
    std::string family;
    bool b, i;
    switch (change_) {
    case Change::Face:
        return face_.empty() ? name : face_;
    case Change::AddBold:
    case Change::RemoveBold:
    case Change::AddItalic:
    case Change::RemoveItalic:
        familyAndTraits(name, &family, &b, &i);
        if (change_ == Change::AddBold) b = true;
        if (change_ == Change::RemoveBold) b = false;
        if (change_ == Change::AddItalic) i = true;
        if (change_ == Change::RemoveItalic) i = false;
        return postScriptName(family, b, i);
    default:
        return name;
    }
}

float FontManager::convertFontSize(float size) const {
    if (change_ == Change::Bigger) return size + 1;
    // Sizes of 2 and below stay, so repeated steps down never reach zero: 3 becomes 2 and then
    // stays.
    if (change_ == Change::Smaller) return size > 2 ? size - 1 : size;
    return (change_ == Change::Face || change_ == Change::Size) && size_ > 0 ? size_ : size;
}

// A null font comes back as null; otherwise name and size are converted separately and the font is
// looked up anew, leaving the given one unchanged.
Ref<Font> FontManager::convertFont(const Ref<Font>& f) const {
    if (!f) return f;
    return Font::fontWithName(convertFontName(f->name()), convertFontSize(f->pointSize()));
}

}  // namespace kit
