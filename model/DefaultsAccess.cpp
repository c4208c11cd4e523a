/*
 * Reads and writes single user defaults by key, checking numbers against a table of ranges. A
 * number key in the table is read as a double, and a value outside its range gives way to the
 * built-in one, not to the nearest limit; the number writers apply the same test before storing.
 * Numbers without a range pass through, except that int reads are held within what an int can
 * take.
 */
#include "model/DefaultsAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <mutex>
#include <set>

#include "platform/foundation/UserDefaults.h"

namespace pellum {

namespace {
kit::UserDefaults& defaults() { return kit::UserDefaults::standardUserDefaults(); }

// Every number key that a part of the program reads, sorted by key.
constexpr DefaultRange kRanges[] = {
    {"AutotraceMaxVariation", 0, 255, 15},
    {"AutotraceMinCurveHeight", 0, 10000, 4},
    {"BrushDelta", 0, 1000, 1},
    {"BrushMaxWidth", 0, 1000, 50},
    {"BrushMinWidth", 0, 1000, 1},
    {"DemoTimeInterval", 0, 3600, 2},
    {"ExportType", -1, 100, 0},
    {"FastZoomAbove", 0, 1000, 6},
    {"GeoSides", -100000, 100000, 0},
    {"GeoVertexConnect", -100000, 100000, 0},
    {"HTMLGridSize", 0, 10000, 8},
    {"HTMLLeftTableMargin", 0, 10000, 8},
    {"HTMLTOCIsText", 0, 2, 0},
    {"HTMLTableCoalesce", 0, 10000, 3},
    {"HTMLTopTableMargin", 0, 10000, 8},
    {"JPEG_Compression", 0, 100, 75},
    {"JpegGamma", 0.01, 100, 1},
    {"KnobSize", 1, 100, 5},
    {"LineWidth", 0, 10000, 1},
    {"MoveDebounceTime", 0, 10000, 10},
    {"RulerUnits", 0, 3, 0},
    {"ScaleImages", 0, 2, 0},
    {"SuperTextFontSize", 0, 10000, 24},
    {"TIFFBitDepth", 0, 65535, 520},
    {"TIFFCompressionFactor", 0, 255, 10},
    {"TIFFCompressionMethod", 0, 65535, 5},
    {"TIFFLockedPercent", 0, 1, 1},
    {"TiffNoAlpha", 0, 1, 0},
    {"UndoLevels", 0, 100000, 15},
};

// The strict comparison also rules out a key entered twice. A row added out of place stops the
// build, since the binary search in TBDefaultRange() could miss it.
constexpr bool sortedByKey() {
    for (std::size_t i = 1; i < std::size(kRanges); ++i)
        if (!(kRanges[i - 1].key < kRanges[i].key)) return false;
    return true;
}
static_assert(sortedByKey(), "the ranges are looked up by key");

// Both limits belong to the range; NaN and the infinities never do.
bool inRange(const DefaultRange& r, double v) { return std::isfinite(v) && v >= r.min && v <= r.max; }

// The stored value of a number key, or the built-in one (said once per key) when it is
// out of range.
double boundedRead(std::string_view key) {
    const double v = defaults().doubleForKey(key);
    const DefaultRange* r = TBDefaultRange(key);
    if (!r || inRange(*r, v)) return v;
    // Callers on different threads share the set of keys, so the lock covers both the set and the
    // message; a value in range returns before reaching it.
    static std::mutex lock;
    static std::set<std::string, std::less<>> told;
    std::lock_guard<std::mutex> hold(lock);
    if (told.insert(std::string(key)).second)
        std::fprintf(stderr, "The default %.*s holds %g, outside %g to %g; %g is used instead\n",
                     int(key.size()), key.data(), v, r->min, r->max, r->builtIn);
    return r->builtIn;
}

// What a writer stores: the value when it is in range, else the built-in one, as read.
double bounded(std::string_view key, double v) {
    const DefaultRange* r = TBDefaultRange(key);
    return !r || inRange(*r, v) ? v : r->builtIn;
}

// Cuts off the fraction and holds the result within int, since casting a double outside that range
// is undefined: 2.9 gives 2 and 3e9 gives 2147483647. The comparisons are negated so that NaN, for
// which both are false, enters the first branch and gives 0.
int toInt(double v) {
    if (!(v < 2147483647.0)) return std::isnan(v) ? 0 : std::numeric_limits<int>::max();
    if (!(v > -2147483648.0)) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
}  // namespace

const DefaultRange* TBDefaultRange(std::string_view key) {
    // The search stops at the first key not less than the one asked for, which may be just a
    // neighbour, hence the test for equality afterwards.
    auto it = std::lower_bound(std::begin(kRanges), std::end(kRanges), key,
                               [](const DefaultRange& r, std::string_view k) { return r.key < k; });
    return it != std::end(kRanges) && it->key == key ? it : nullptr;
}

int TBGetDefaultIntValue(std::string_view key) {
    // A stored KnobSize of 0 lies outside 1 to 100 and reads as 5. A key without a range takes the
    // 64-bit path below, where 3000000000 reads as 2147483647.
    if (TBDefaultRange(key)) return toInt(boundedRead(key));
    std::int64_t v = defaults().integerForKey(key);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

float TBGetDefaultFloatValue(std::string_view key) {
    if (TBDefaultRange(key)) return static_cast<float>(boundedRead(key));
    return defaults().floatForKey(key);
}

bool TBGetDefaultBoolValue(std::string_view key) { return defaults().boolForKey(key); }

std::string TBGetDefaultStringValue(std::string_view key) { return defaults().stringForKey(key); }

kit::Ref<kit::Color> TBGetDefaultColorValue(std::string_view key) {
    kit::Bytes data = defaults().dataForKey(key);
    if (!data.empty()) {
        try {
            kit::Ref<kit::Object> object = kit::Unarchiver::unarchiveObjectWithData(data);
            // An object of another class fails the cast and falls through to black, as an
            // exception does.
            if (kit::Color* c = kit::cast<kit::Color>(object)) return kit::Ref<kit::Color>(c);
        } catch (const std::exception&) {
            // Not an archive of ours: reads as black.
        }
    }
    return kit::Color::black();
}

void TBWriteDefaultStringValue(std::string_view key, std::string_view value) {
    defaults().setStringForKey(std::string(value), key);
}

void TBWriteDefaultBoolValue(std::string_view key, bool flag) {
    defaults().setBoolForKey(flag, key);
}

void TBWriteDefaultIntValue(std::string_view key, int n) {
    // A JPEG_Compression of 150 is stored as 75, not as 100.
    defaults().setIntegerForKey(toInt(bounded(key, n)), key);
}

void TBWriteDefaultFloatValue(std::string_view key, float f) {
    defaults().setFloatForKey(static_cast<float>(bounded(key, f)), key);
}

void TBWriteDefaultColorValue(std::string_view key, const kit::Color* color) {
    defaults().setDataForKey(kit::Archiver::archivedDataWithRootObject(color), key);
}

}  // namespace pellum
