/*
 * Supplies the generic preference values and answers typed reads of them. loadDictionary fills the
 * table handed to it and, on the way, works out the default library folder, which creates that
 * folder on disk. The read methods keep no values of their own; they pass the key on to the
 * defaults helpers or the standard user defaults. Whether start-up asks for an untitled document
 * hangs partly on one process-wide flag, so dontNeedOne has to run before finalInit to have an
 * effect.
 */
#include "app/DefaultsTB.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "app/DefaultsPL.h"
#include "model/DefaultsAccess.h"

namespace pellum {

KIT_DEFINE_CLASS_WITH(DefaultsTB, kit::Object, 0, nullptr, false)

namespace {

bool normalStartFlag = true;

// YES when the path is a folder, making it when it is missing.
bool directoryOK(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // mkdir makes one level, so the parent must exist already. EEXIST means something appeared at
    // the path after the first stat, perhaps made by another process; the second stat accepts it
    // if it is a folder.
    return ::mkdir(path.c_str(), 0777) == 0 ||
           (errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

std::string homeFolder() {
    // An empty HOME counts as unset, and the password entry is tried next. The last resort, "/",
    // is refused by defaultLibraryDirectory.
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

kit::UserDefaults::Value archived(const kit::Ref<kit::Color>& c) {
    return kit::Archiver::archivedDataWithRootObject(c.get());
}

}  // namespace

std::string defaultLibraryDirectory() {
    std::string base;
    std::vector<std::string> levels;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        base = homeFolder();
        if (base == "/" || base.empty()) return {};
        levels = {".local", "share"};
    }
    levels.push_back("Pellum");
    // Every level of the XDG folder itself may be missing too.
    std::string path;
    std::size_t start = 1;
    // Makes each level of the base in turn and skips the empty parts left by doubled or trailing
    // slashes. For "/data//x" the parts are "data", "" and "x", so path grows to "/data" and
    // "/data/x", and the loop over levels ends at "/data/x/Pellum".
    while (start <= base.size()) {
        std::size_t slash = base.find('/', start);
        std::string part =
            base.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            path += "/" + part;
            if (!directoryOK(path)) return {};
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    for (const std::string& level : levels) {
        path += "/" + level;
        if (!directoryOK(path)) return {};
    }
    return path;
}

void DefaultsTB::loadDictionary(kit::UserDefaults::Table& d) {
    auto put = [&d](const char* key, kit::UserDefaults::Value value) {
        d.emplace_back(key, std::move(value));
    };
    using S = std::string;
    put("JpegGamma", S("1.0"));
    put("StartWithDoc", S("yes"));
    put("DontActivate", S("no"));
    put("StartWithColorPanel", S("no"));
    put("StartWithInspector", S("yes"));
    put("StartWithPatternPanel", S("no"));
    put("MoveDebounceTime", S("10"));
    // The folders are made here, at registration, not at the first save. The value is an empty
    // string when they cannot be made.
    put("DefaultSavePath", defaultLibraryDirectory());
    put("CrossPlatformCompatibility", S("no"));
    put("RulerUnits", S("0"));
    put("StartWithRulers", S("no"));
    put("DontDrawPageBorder", S("no"));
    // Colours go in as archived objects, unlike the plain strings used for numbers and switches.
    put("PageBorderColor", archived(kit::Color::lightGray()));
    put("UndoLevels", S("15"));
    put("SaveBackUpFile", S("no"));
    put("FastZoomAbove", S("6."));
    put("KnobSize", S("5"));
    put("LockDrawsMinimum", S("no"));
    put("SelectionHandleColor", archived(kit::Color::blue()));
    put("DrawCenterMarks", S("no"));
    put("Extra_Precise", S("no"));
    put("Dont_Cache_Graphics", S("no"));
    put("LineWidth", S("1.0"));
    put("AllowAlpha", S("yes"));
    put("useGifs", S("no"));
    put("PrintFileNameAndDate", S("no"));
    put("PrintBackground", S("yes"));
    put("InspectorFollowsDoc", S("no"));
    put("PaletteDoesntFollow", S("no"));
    put("TIFFCompressionMethod", S("5"));
    put("TIFFCompressionFactor", S("10.0"));
    put("TIFFHasAlpha", S("yes"));
    put("TIFFExportAllReps", S("yes"));
    put("TIFFBitDepth", S("520"));
    put("TIFFLockedPercent", S("1.0"));
    put("LastLoadedPreferences", S("0"));
    put("UseAntialias", S("yes"));
    put("AntiAliasAlways", S("yes"));
    put("TextUseAntialias", S("no"));
    put("ProtectedAntialias", S("yes"));
    put("EnableAntialias", S("no"));
    put("UseScreenFonts", S("yes"));
    put("PrintVisibleWhenZoomed", S("no"));
    put("DontFloatPanels", S("yes"));
    put("ExtraZooms", S(""));
}

DefaultsTB* DefaultsTB::sharedInstance() { return DefaultsPL::sharedInstance(); }

void DefaultsTB::finalInit(const std::function<void()>& newUntitledDocument) {
    if (TBGetDefaultBoolValue("StartWithDoc") && normalStartFlag && newUntitledDocument)
        newUntitledDocument();
}

// One way: nothing sets the flag back to true, so it holds for the rest of the process.
void DefaultsTB::dontNeedOne() { normalStartFlag = false; }

bool DefaultsTB::normalStart() { return normalStartFlag; }

bool DefaultsTB::boolDefaultFor(std::string_view key) const { return TBGetDefaultBoolValue(key); }
int DefaultsTB::intDefaultFor(std::string_view key) const { return TBGetDefaultIntValue(key); }
float DefaultsTB::floatDefaultFor(std::string_view key) const {
    return TBGetDefaultFloatValue(key);
}
std::string DefaultsTB::stringDefaultFor(std::string_view key) const {
    return kit::UserDefaults::standardUserDefaults().stringForKey(key);
}
kit::Ref<kit::Color> DefaultsTB::colorDefaultFor(std::string_view key) const {
    return TBGetDefaultColorValue(key);
}

}  // namespace pellum
