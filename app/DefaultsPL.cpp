/*
 * Gathers the default value of every preference and registers the table with a defaults object.
 * loadDictionary appends the product's entries to the generic ones, and registerWith builds a
 * fresh table from it at each call. initialize does this once per process for the standard
 * defaults, and sharedInstance calls it first, so whoever holds the shared object finds the
 * defaults registered.
 */
#include "app/DefaultsPL.h"

#include <cstdio>

namespace pellum {

KIT_DEFINE_CLASS_WITH(DefaultsPL, DefaultsTB, 0, nullptr, false)

namespace {
// Colours go into the table as archived data, while the other product values are text.
kit::UserDefaults::Value archived(const kit::Ref<kit::Color>& c) {
    return kit::Archiver::archivedDataWithRootObject(c.get());
}
kit::UserDefaults::Value rgb(float r, float g, float b) {
    return archived(kit::Color::colorWithCalibratedRGB(r, g, b, 1));
}
}  // namespace

// The generic entries must be in the table before the product's, since put only appends: it
// neither looks for nor replaces an earlier entry with the same key.
void DefaultsPL::loadDictionary(kit::UserDefaults::Table& d) {
    DefaultsTB::loadDictionary(d);
    auto put = [&d](const char* key, kit::UserDefaults::Value value) {
        d.emplace_back(key, std::move(value));
    };
    using S = std::string;
    // The number is written out as text, "75", because the table holds numbers as strings;
    // switches are held as "yes" or "no".
    char quality[16];
    std::snprintf(quality, sizeof quality, "%d", 75);
    put("GroupArtDirectory", S("/LocalLibrary/Pellum/PellumImages"));
    put("GroupFXDirectory", S("/LocalLibrary/Pellum/PellumFXs"));
    put("JPEG_Compression", S(quality));
    put("SuperTextFontSize", S("24"));
    put("SuperTextFontName", S(""));
    put("GridShownInUserPS", S("yes"));
    put("LoadLayersPanelOnLaunch", S("no"));
    put("DemoTimeInterval", S("2"));
    put("CopyLinkLocally", S("yes"));
    put("AllowImagesInPatterns", S("no"));
    put("BrushIsBlobby", S("yes"));
    put("BrushStartsSmall", S("yes"));
    put("BrushMinWidth", S("1"));
    put("BrushMaxWidth", S("50"));
    put("BrushDelta", S("1"));
    put("BrushCycles", S("yes"));
    put("NewLayerAddsSelection", S("yes"));
    put("EmbedPellumObjectsInEPS", S("no"));
    put("AutotraceMaxVariation", S("15"));
    put("AutotraceMinCurveHeight", S("4"));
    put("InitialOutlineColor", archived(kit::Color::black()));
    put("InitialFillColor", archived(kit::Color::black()));
    put("InitialNeonColor", rgb(0.950266f, 1.0f, 0.545895f));
    put("InitialShadowColor", rgb(0.783088f, 0.681478f, 0.617426f));
    put("InitialMultipleStartColor", rgb(1.0f, 0.736495f, 0.399075f));
    put("InitialMultipleEndColor", rgb(0.139384f, 0.088581f, 0.415441f));
    put("InitialFillStartColor", rgb(0.184359f, 0.072695f, 0.731618f));
    put("InitialFillEndColor", rgb(1.0f, 0.736495f, 0.399075f));
    put("HTMLHardSpace", S("3"));
    put("HTMLTableCoalesce", S("3"));
    put("OmniVerticalBug", S("0"));
    put("HTMLEncoding", S("2"));
    put("HTMLUseNavigationBarBelow", S("yes"));
    put("HTMLUseNavigationBar", S("no"));
    put("HTMLTOCIsText", S("0"));
    put("HTML_OldBrowserCompatibility", S("yes"));
    put("HTML_BiggerFontSizes", S("no"));
    put("HTMLUseDocHTMLInfo", S("yes"));
    put("HTMLBColorIsFromView", S("yes"));
    put("HTMLCompactOutput", S("no"));
    put("HTMLCenterTable", S("yes"));
    put("HTMLSaveBeforeOutput", S("yes"));
    put("HTMLStyle", S("2"));
    put("HTMLHeader", S(""));
    put("HTMLFooter", S(""));
    put("HTMLTitle", S(""));
    put("HTMLTopTableMargin", S("8"));
    put("HTMLLeftTableMargin", S("8"));
    put("HTMLGridSize", S("8"));
    put("HTMLLinkColor", archived(kit::Color::red()));
    put("HTMLTextColor", archived(kit::Color::black()));
    put("HTMLBgColor", archived(kit::Color::white()));
    put("HTMLVlinkColor", archived(kit::Color::blue()));
    put("HTMLAlinkColor", archived(kit::Color::yellow()));
}

void DefaultsPL::registerWith(kit::UserDefaults& defaults) {
    kit::UserDefaults::Table table;
    loadDictionary(table);
    defaults.registerDefaults(table);
    // This must follow the registration: when the user has made no choice, boolForKey falls back
    // on the registered value. With "AllowAlpha" off, colours ignore their alpha.
    kit::Color::setIgnoresAlpha(!defaults.boolForKey("AllowAlpha"));
}

void DefaultsPL::initialize() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call that arrives during the registration returns at once
    // instead of registering again.
    done = true;
    registerWith(kit::UserDefaults::standardUserDefaults());
}

DefaultsPL* DefaultsPL::sharedInstance() {
    initialize();
    // The static is filled by the first call only, and the extra retain is never given back, so
    // the pointer stays valid until the process ends.
    static DefaultsPL* instance = [] {
        auto* p = new DefaultsPL();
        p->retain();  // kept for the life of the process
        return p;
    }();
    return instance;
}

}  // namespace pellum
