/*
 * Checks the registered defaults from the tables to their effects. Two loaders fill ordered key
 * and value tables, which are compared entry by entry with the lists below; the product's table
 * begins with the generic one. The typed reads then go through both the free functions and the
 * shared preferences object, and the two must agree. The last tests cover what follows from a
 * default: alpha in colours, the library folder and the untitled document at launch. Defaults,
 * environment and the alpha setting are shared by the whole process, so tests that change them put
 * them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <variant>

#include "app/DefaultsPL.h"
#include "app/DefaultsTB.h"
#include "model/DefaultsAccess.h"

namespace fs = std::filesystem;
using namespace pellum;
using Value = kit::UserDefaults::Value;

namespace {

// Marks for values that cannot be written as fixed text: a colour is stored as archived bytes, and
// the library path depends on the user. checkTable() knows them by their text and checks the kind
// of value instead.
const char* kColour = "<colour>";
const char* kLibrary = "<library>";

// The 45 generic entries in the order of registration. The order is part of the test, so a new
// default has to be entered here at the same place. Values are compared as text: "6." and "6.0"
// would differ.
const std::vector<std::pair<std::string, std::string>> kTable1 = {
    {"JpegGamma", "1.0"},
    {"StartWithDoc", "yes"},
    {"DontActivate", "no"},
    {"StartWithColorPanel", "no"},
    {"StartWithInspector", "yes"},
    {"StartWithPatternPanel", "no"},
    {"MoveDebounceTime", "10"},
    {"DefaultSavePath", kLibrary},
    {"CrossPlatformCompatibility", "no"},
    {"RulerUnits", "0"},
    {"StartWithRulers", "no"},
    {"DontDrawPageBorder", "no"},
    {"PageBorderColor", kColour},
    {"UndoLevels", "15"},
    {"SaveBackUpFile", "no"},
    {"FastZoomAbove", "6."},
    {"KnobSize", "5"},
    {"LockDrawsMinimum", "no"},
    {"SelectionHandleColor", kColour},
    {"DrawCenterMarks", "no"},
    {"Extra_Precise", "no"},
    {"Dont_Cache_Graphics", "no"},
    {"LineWidth", "1.0"},
    {"AllowAlpha", "yes"},
    {"useGifs", "no"},
    {"PrintFileNameAndDate", "no"},
    {"PrintBackground", "yes"},
    {"InspectorFollowsDoc", "no"},
    {"PaletteDoesntFollow", "no"},
    {"TIFFCompressionMethod", "5"},
    {"TIFFCompressionFactor", "10.0"},
    {"TIFFHasAlpha", "yes"},
    {"TIFFExportAllReps", "yes"},
    {"TIFFBitDepth", "520"},
    {"TIFFLockedPercent", "1.0"},
    {"LastLoadedPreferences", "0"},
    {"UseAntialias", "yes"},
    {"AntiAliasAlways", "yes"},
    {"TextUseAntialias", "no"},
    {"ProtectedAntialias", "yes"},
    {"EnableAntialias", "no"},
    {"UseScreenFonts", "yes"},
    {"PrintVisibleWhenZoomed", "no"},
    {"DontFloatPanels", "yes"},
    {"ExtraZooms", ""},
};

// The 54 entries that the product adds. They follow the generic ones, so the first,
// GroupArtDirectory, is entry 45 of the product's table.
const std::vector<std::pair<std::string, std::string>> kTable2 = {
    {"GroupArtDirectory", "/LocalLibrary/Pellum/PellumImages"},
    {"GroupFXDirectory", "/LocalLibrary/Pellum/PellumFXs"},
    {"JPEG_Compression", "75"},
    {"SuperTextFontSize", "24"},
    {"SuperTextFontName", ""},
    {"GridShownInUserPS", "yes"},
    {"LoadLayersPanelOnLaunch", "no"},
    {"DemoTimeInterval", "2"},
    {"CopyLinkLocally", "yes"},
    {"AllowImagesInPatterns", "no"},
    {"BrushIsBlobby", "yes"},
    {"BrushStartsSmall", "yes"},
    {"BrushMinWidth", "1"},
    {"BrushMaxWidth", "50"},
    {"BrushDelta", "1"},
    {"BrushCycles", "yes"},
    {"NewLayerAddsSelection", "yes"},
    {"EmbedPellumObjectsInEPS", "no"},
    {"AutotraceMaxVariation", "15"},
    {"AutotraceMinCurveHeight", "4"},
    {"InitialOutlineColor", kColour},
    {"InitialFillColor", kColour},
    {"InitialNeonColor", kColour},
    {"InitialShadowColor", kColour},
    {"InitialMultipleStartColor", kColour},
    {"InitialMultipleEndColor", kColour},
    {"InitialFillStartColor", kColour},
    {"InitialFillEndColor", kColour},
    {"HTMLHardSpace", "3"},
    {"HTMLTableCoalesce", "3"},
    {"OmniVerticalBug", "0"},
    {"HTMLEncoding", "2"},
    {"HTMLUseNavigationBarBelow", "yes"},
    {"HTMLUseNavigationBar", "no"},
    {"HTMLTOCIsText", "0"},
    {"HTML_OldBrowserCompatibility", "yes"},
    {"HTML_BiggerFontSizes", "no"},
    {"HTMLUseDocHTMLInfo", "yes"},
    {"HTMLBColorIsFromView", "yes"},
    {"HTMLCompactOutput", "no"},
    {"HTMLCenterTable", "yes"},
    {"HTMLSaveBeforeOutput", "yes"},
    {"HTMLStyle", "2"},
    {"HTMLHeader", ""},
    {"HTMLFooter", ""},
    {"HTMLTitle", ""},
    {"HTMLTopTableMargin", "8"},
    {"HTMLLeftTableMargin", "8"},
    {"HTMLGridSize", "8"},
    {"HTMLLinkColor", kColour},
    {"HTMLTextColor", kColour},
    {"HTMLBgColor", kColour},
    {"HTMLVlinkColor", kColour},
    {"HTMLAlinkColor", kColour},
};

// Compares want with the part of got that begins at offset. The index into got is not checked
// here, so callers assert the table's size first. A failed ASSERT leaves only this function, and
// the calling test goes on.
void checkTable(const kit::UserDefaults::Table& got,
                const std::vector<std::pair<std::string, std::string>>& want, std::size_t offset) {
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& [key, value] = got[offset + i];
        SCOPED_TRACE(want[i].first);
        EXPECT_EQ(key, want[i].first);
        if (want[i].second == kColour) {
            // A default holds either bytes or a string. get_if gives null for the wrong kind, so a
            // colour registered as text fails at the ASSERT below instead of throwing.
            const auto* data = std::get_if<kit::Bytes>(&value);
            ASSERT_NE(data, nullptr);
            // Only the kind is checked here: the bytes must unarchive to a colour. The actual
            // colours of several keys are compared in the test of the typed reads.
            EXPECT_TRUE(kit::cast<kit::Color>(kit::Unarchiver::unarchiveObjectWithData(*data)));
        } else if (want[i].second == kLibrary) {
            ASSERT_TRUE(std::holds_alternative<std::string>(value));
            EXPECT_EQ(std::get<std::string>(value), defaultLibraryDirectory());
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(value));
            EXPECT_EQ(std::get<std::string>(value), want[i].second);
        }
    }
}

TEST(Defaults, TablesKeepTheirOrderAndCount) {
    kit::UserDefaults::Table generic, product;
    DefaultsTB::loadDictionary(generic);
    DefaultsPL::loadDictionary(product);
    ASSERT_EQ(generic.size(), 45u);
    ASSERT_EQ(product.size(), 45u + 54u);
    checkTable(generic, kTable1, 0);
    checkTable(product, kTable1, 0);
    checkTable(product, kTable2, 45);
    std::set<std::string> keys;
    for (const auto& kv : product) keys.insert(kv.first);
    // A set drops repeated keys, so equal sizes mean that no key is registered twice.
    EXPECT_EQ(keys.size(), product.size());
}

// A number key's built-in value, used in place of one out of range, is the registered one.
TEST(Defaults, RegisteredNumbersAreTheBuiltInValuesOfTheirRanges) {
    kit::UserDefaults::Table product;
    DefaultsPL::loadDictionary(product);
    for (const auto& [key, value] : product) {
        const DefaultRange* r = TBDefaultRange(key);
        // Keys without a range, such as flags, names and colours, have no built-in number to
        // compare.
        if (!r) continue;
        SCOPED_TRACE(key);
        ASSERT_TRUE(std::holds_alternative<std::string>(value));
        EXPECT_EQ(std::strtod(std::get<std::string>(value).c_str(), nullptr), r->builtIn);
    }
}

TEST(Defaults, TypedReadsOfRegisteredKeys) {
    DefaultsPL* prefs = DefaultsPL::sharedInstance();
    // Both classes hand out one object, and new_() gives that object too instead of making a
    // second one. Code that knows only the generic class therefore still gets the product's
    // defaults.
    EXPECT_EQ(DefaultsTB::sharedInstance(), prefs);
    EXPECT_EQ(DefaultsPL::new_(), prefs);
    EXPECT_TRUE(prefs->isKindOfClass(DefaultsPL::classObject()));
    EXPECT_EQ(prefs->className(), "DefaultsPL");

    // The last three keys are in neither table: a flag that was never registered reads as false.
    struct Bool {
        const char* key;
        bool value;
    } bools[] = {
        {"StartWithDoc", true},       {"UseAntialias", true},
        {"TextUseAntialias", false},  {"ProtectedAntialias", true},
        {"Extra_Precise", false},     {"AllowAlpha", true},
        {"TIFFHasAlpha", true},       {"BrushCycles", true},
        {"HTMLCompactOutput", false}, {"NeverAntialias", false},
        {"NoPhaseAdjustment", false}, {"Month_Only_Means_First_Day", false},
    };
    for (const Bool& b : bools) {
        SCOPED_TRACE(b.key);
        EXPECT_EQ(TBGetDefaultBoolValue(b.key), b.value);
        EXPECT_EQ(prefs->boolDefaultFor(b.key), b.value);
    }
    // GeoSides is in neither table and reads as 0. RulerUnits reads as 0 too, but because "0" is
    // registered.
    struct Int {
        const char* key;
        int value;
    } ints[] = {
        {"JPEG_Compression", 75}, {"KnobSize", 5},
        {"TIFFBitDepth", 520},    {"TIFFCompressionMethod", 5},
        {"UndoLevels", 15},       {"MoveDebounceTime", 10},
        {"HTMLStyle", 2},         {"AutotraceMaxVariation", 15},
        {"RulerUnits", 0},        {"GeoSides", 0},
    };
    for (const Int& i : ints) {
        SCOPED_TRACE(i.key);
        EXPECT_EQ(TBGetDefaultIntValue(i.key), i.value);
        EXPECT_EQ(prefs->intDefaultFor(i.key), i.value);
    }
    struct Float {
        const char* key;
        float value;
    } floats[] = {
        {"LineWidth", 1.0f},         {"FastZoomAbove", 6.0f},      {"TIFFCompressionFactor", 10.0f},
        {"TIFFLockedPercent", 1.0f}, {"SuperTextFontSize", 24.0f}, {"BrushMaxWidth", 50.0f},
        {"BrushMinWidth", 1.0f},     {"JpegGamma", 1.0f},
    };
    for (const Float& f : floats) {
        SCOPED_TRACE(f.key);
        // Exact comparison is fine here, since all the expected values are small whole numbers
        // that a float holds exactly.
        EXPECT_EQ(TBGetDefaultFloatValue(f.key), f.value);
        EXPECT_EQ(prefs->floatDefaultFor(f.key), f.value);
    }
    EXPECT_EQ(TBGetDefaultStringValue("GroupFXDirectory"), "/LocalLibrary/Pellum/PellumFXs");
    EXPECT_EQ(prefs->stringDefaultFor("SuperTextFontName"), "");
    // The registered value is an empty string, which reads as an empty list and not as a list with
    // one empty entry.
    EXPECT_TRUE(kit::UserDefaults::standardUserDefaults().stringArrayForKey("ExtraZooms").empty());

    // The last key is not registered and reads as black, so callers get a colour object even for
    // an unknown key.
    struct Colour {
        const char* key;
        kit::Ref<kit::Color> value;
    } colours[] = {
        {"SelectionHandleColor", kit::Color::blue()},
        {"PageBorderColor", kit::Color::lightGray()},
        {"InitialOutlineColor", kit::Color::black()},
        {"InitialNeonColor", kit::Color::colorWithCalibratedRGB(0.950266f, 1.0f, 0.545895f, 1)},
        {"InitialMultipleEndColor",
         kit::Color::colorWithCalibratedRGB(0.139384f, 0.088581f, 0.415441f, 1)},
        {"InitialFillStartColor",
         kit::Color::colorWithCalibratedRGB(0.184359f, 0.072695f, 0.731618f, 1)},
        {"HTMLLinkColor", kit::Color::red()},
        {"HTMLBgColor", kit::Color::white()},
        {"HTMLAlinkColor", kit::Color::yellow()},
        {"NeverRegisteredColour", kit::Color::black()},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(TBGetDefaultColorValue(c.key)->isEqual(c.value.get()));
        EXPECT_TRUE(prefs->colorDefaultFor(c.key)->isEqual(c.value.get()));
    }
}

TEST(Defaults, UserColourValuesWinAndForeignDataReadsBlack) {
    DefaultsPL::sharedInstance();
    auto& u = kit::UserDefaults::standardUserDefaults();
    kit::Ref<kit::Color> green = kit::Color::colorWithCalibratedRGB(0.1f, 0.8f, 0.2f, 1);
    TBWriteDefaultColorValue("HTMLVlinkColor", green.get());
    EXPECT_TRUE(TBGetDefaultColorValue("HTMLVlinkColor")->isEqual(green.get()));
    // These bytes are no archived colour. The user's value still hides the registered one, so the
    // result is the fallback black and not the registered blue, which comes back only once the key
    // is removed.
    u.setDataForKey({'n', 'o', 't', 0, 1, 2}, "HTMLVlinkColor");
    EXPECT_TRUE(TBGetDefaultColorValue("HTMLVlinkColor")->isEqual(kit::Color::black().get()));
    u.removeObjectForKey("HTMLVlinkColor");
    EXPECT_TRUE(TBGetDefaultColorValue("HTMLVlinkColor")->isEqual(kit::Color::blue().get()));
}

TEST(Defaults, AllowAlphaDecidesWhetherColoursKeepAlpha) {
    DefaultsPL::sharedInstance();
    EXPECT_FALSE(kit::Color::ignoresAlpha());  // a fresh user: "AllowAlpha" is yes

    std::string t = (fs::temp_directory_path() / "pellum-alpha-XXXXXX").string();
    // mkdtemp() replaces the six X characters in place, so t holds the real folder name
    // afterwards.
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    {
        // The block ends this object's life before a second one opens the same folder, so the
        // setting must have reached the folder to be seen below.
        kit::UserDefaults user(t);
        user.setBoolForKey(false, "AllowAlpha");
    }
    kit::UserDefaults noAlpha(t);
    // Registering does more than fill in defaults: it also passes AllowAlpha on to the colour
    // class, for the whole process. With "no" there, a colour made with alpha 0.5 comes out with
    // 1.
    DefaultsPL::registerWith(noAlpha);
    EXPECT_TRUE(kit::Color::ignoresAlpha());
    EXPECT_EQ(kit::Color::colorWithCalibratedRGB(1, 0, 0, 0.5f)->alpha(), 1.0f);

    // Without the user's value the registered "yes" counts again, but colours follow only after
    // registering anew. This also leaves alpha switched on for the tests that come later.
    noAlpha.removeObjectForKey("AllowAlpha");
    DefaultsPL::registerWith(noAlpha);
    EXPECT_FALSE(kit::Color::ignoresAlpha());
    EXPECT_EQ(kit::Color::colorWithCalibratedRGB(1, 0, 0, 0.5f)->alpha(), 0.5f);
    fs::remove_all(t);
}

TEST(Defaults, DefaultSavePathIsTheUsersLibraryFolder) {
    DefaultsPL::sharedInstance();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(xdg, nullptr);  // set by the test program
    std::string lib = std::string(xdg) + "/Pellum";
    EXPECT_EQ(TBGetDefaultStringValue("DefaultSavePath"), lib);
    EXPECT_TRUE(fs::is_directory(lib));

    // Each user has their own: the folder follows XDG_DATA_HOME, else the home folder.
    std::string saved = xdg, home = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::string t = (fs::temp_directory_path() / "pellum-lib-XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    // Neither a nor b exists yet; asking for the library folder creates every missing level.
    setenv("XDG_DATA_HOME", (t + "/a/b").c_str(), 1);
    EXPECT_EQ(defaultLibraryDirectory(), t + "/a/b/Pellum");
    EXPECT_TRUE(fs::is_directory(t + "/a/b/Pellum"));
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", t.c_str(), 1);
    EXPECT_EQ(defaultLibraryDirectory(), t + "/.local/share/Pellum");
    EXPECT_TRUE(fs::is_directory(t + "/.local/share/Pellum"));
    // The root folder is not accepted as a home, and the result is an empty path.
    setenv("HOME", "/", 1);
    EXPECT_EQ(defaultLibraryDirectory(), "");
    // The path leads through t + "/file", which the block below makes a plain file. No folder can
    // be created under it, and the function reports that with an empty string.
    setenv("XDG_DATA_HOME", (t + "/file/x").c_str(), 1);
    {
        std::FILE* f = std::fopen((t + "/file").c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    EXPECT_EQ(defaultLibraryDirectory(), "");  // a level cannot be made
    // Later tests and the library itself read these variables, so the old values go back before
    // the temporary folder is deleted.
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    fs::remove_all(t);
}

TEST(Defaults, FinalInitMakesAnUntitledDocumentOnlyOnANormalStart) {
    DefaultsTB* prefs = DefaultsPL::sharedInstance();
    int made = 0;
    auto newDocument = [&] { ++made; };
    ASSERT_TRUE(DefaultsTB::normalStart());
    // A null callback is allowed and simply makes nothing, even though StartWithDoc is yes at this
    // point.
    prefs->finalInit(nullptr);  // no application: nothing to ask
    EXPECT_EQ(made, 0);
    prefs->finalInit(newDocument);
    EXPECT_EQ(made, 1);
    TBWriteDefaultBoolValue("StartWithDoc", false);
    prefs->finalInit(newDocument);
    EXPECT_EQ(made, 1);
    // Back to the registered "yes", so that in the last step only dontNeedOne() can be what
    // prevents a document.
    kit::UserDefaults::standardUserDefaults().removeObjectForKey("StartWithDoc");
    // Ends the normal start for the whole process, and nothing in this test sets it back. That is
    // why this step comes last, after the checks that need normalStart() to be true.
    prefs->dontNeedOne();  // a file is being opened
    EXPECT_FALSE(DefaultsTB::normalStart());
    prefs->finalInit(newDocument);
    EXPECT_EQ(made, 1);
}

}  // namespace
