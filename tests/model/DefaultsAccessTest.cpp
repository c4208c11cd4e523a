/*
 * Checks the typed reading and writing of user defaults by key. A value that is absent or cannot
 * be used gives a fallback, such as zero, an empty text or black, and keys with a known range are
 * guarded both when read and when written. The tests share one standard defaults object, so what
 * one test stores is visible to the next; the range tests therefore remove the ranged keys they
 * set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/DefaultsAccess.h"
#include "platform/foundation/String.h"
#include "platform/foundation/UserDefaults.h"

using namespace pellum;

namespace {

// Gives the tests direct access to the store, to plant values that the TB writers would refuse and
// to see what those writers really stored.
kit::UserDefaults& standard() { return kit::UserDefaults::standardUserDefaults(); }

TEST(DefaultsAccess, MissingKeysReadEmptyValues) {
    EXPECT_EQ(TBGetDefaultIntValue("DA_Missing"), 0);
    EXPECT_EQ(TBGetDefaultFloatValue("DA_Missing"), 0.0f);
    EXPECT_FALSE(TBGetDefaultBoolValue("DA_Missing"));
    EXPECT_EQ(TBGetDefaultStringValue("DA_Missing"), "");
    // A missing colour comes back as a real black object and not as null, so callers can use the
    // result without a check.
    kit::Ref<kit::Color> c = TBGetDefaultColorValue("DA_Missing");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isEqual(kit::Color::black().get()));
}

TEST(DefaultsAccess, WritersStoreWhatReadersAnswer) {
    // Registered values act as fallbacks until a key is written. They are given as texts and
    // converted by the reader that asks: "6." is read as 6.0 and "yes" as true.
    standard().registerDefaults({{"DA_Int", std::string("5")},
                                 {"DA_Float", std::string("6.")},
                                 {"DA_Bool", std::string("yes")},
                                 {"DA_String", std::string("x")}});
    EXPECT_EQ(TBGetDefaultIntValue("DA_Int"), 5);
    EXPECT_EQ(TBGetDefaultFloatValue("DA_Float"), 6.0f);
    EXPECT_TRUE(TBGetDefaultBoolValue("DA_Bool"));
    EXPECT_EQ(TBGetDefaultStringValue("DA_String"), "x");

    TBWriteDefaultIntValue("DA_Int", -42);
    TBWriteDefaultFloatValue("DA_Float", 0.736495f);
    TBWriteDefaultBoolValue("DA_Bool", false);
    TBWriteDefaultStringValue("DA_String", "Times-Roman");
    EXPECT_EQ(TBGetDefaultIntValue("DA_Int"), -42);
    EXPECT_EQ(TBGetDefaultFloatValue("DA_Float"), 0.736495f);
    EXPECT_FALSE(TBGetDefaultBoolValue("DA_Bool"));
    EXPECT_EQ(TBGetDefaultStringValue("DA_String"), "Times-Roman");

    // Written through: a fresh defaults object over the same folder sees them.
    kit::UserDefaults again(standard().folder());
    EXPECT_EQ(again.integerForKey("DA_Int"), -42);
    EXPECT_EQ(again.stringForKey("DA_String"), "Times-Roman");

    // An integer out of 32-bit range is held at the nearest end.
    standard().setIntegerForKey(std::int64_t(1) << 40, "DA_Huge");
    // 2^40 is 1099511627776, far above the largest int, 2147483647. Keeping only its low 32 bits
    // would give 0. The negative value below is stored as text and must be held in the same way.
    EXPECT_EQ(TBGetDefaultIntValue("DA_Huge"), std::numeric_limits<int>::max());
    standard().setStringForKey("-99999999999", "DA_Huge");
    EXPECT_EQ(TBGetDefaultIntValue("DA_Huge"), std::numeric_limits<int>::min());
}

TEST(DefaultsAccess, ColourRoundTrip) {
    kit::Ref<kit::Color> colours[] = {
        kit::Color::colorWithCalibratedRGB(0.950266f, 1.0f, 0.545895f, 1),
        kit::Color::colorWithCalibratedWhite(0.5f, 1),
        kit::Color::blue(),
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c->description());
        TBWriteDefaultColorValue("DA_Colour", c.get());
        kit::Ref<kit::Color> back = TBGetDefaultColorValue("DA_Colour");
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isEqual(c.get()));
    }
}

TEST(DefaultsAccess, ColourKeyWithoutAColourReadsBlack) {
    auto& u = standard();
    u.setDataForKey({1, 2, 3, 4, 5}, "DA_Foreign");  // not an archive
    u.setDataForKey(
        kit::Archiver::archivedDataWithRootObject(kit::String::stringWithString("red").get()),
        "DA_String");  // an archive of no colour
    u.setDataForKey(kit::Archiver::archivedDataWithRootObject(nullptr), "DA_Nil");
    // Half of a real archive begins like a good one and breaks off partway, so this reaches
    // further into the decoder than the foreign bytes do. The reader still has to answer black.
    kit::Bytes cut = kit::Archiver::archivedDataWithRootObject(kit::Color::red().get());
    cut.resize(cut.size() / 2);
    u.setDataForKey(cut, "DA_Cut");       // a truncated colour
    u.setStringForKey("red", "DA_Text");  // no data at all
    u.setDataForKey({}, "DA_Empty");
    for (const char* key : {"DA_Foreign", "DA_String", "DA_Nil", "DA_Cut", "DA_Text", "DA_Empty"}) {
        SCOPED_TRACE(key);
        kit::Ref<kit::Color> c = TBGetDefaultColorValue(key);
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->isEqual(kit::Color::black().get()));
    }
}

// Values that the defaults file can hold but no number key may take: each reads as the
// key's built-in value, said on stderr once per key.
TEST(DefaultsAccess, NumberKeysOutOfRangeReadTheirBuiltInValue) {
    using V = kit::UserDefaults::Value;
    struct Case {
        const char* key;
        V stored;
    } cases[] = {
        {"LineWidth", std::string("nan")},
        {"LineWidth", std::string("inf")},
        {"LineWidth", std::numeric_limits<double>::quiet_NaN()},
        {"LineWidth", -1.0},
        {"BrushMaxWidth", std::string("1e300")},
        {"BrushMinWidth", std::string("-inf")},
        {"FastZoomAbove", 1e30},
        {"TIFFLockedPercent", 5.0},
        {"UndoLevels", std::string("1e30")},
        {"UndoLevels", std::int64_t(-3)},
        {"RulerUnits", std::int64_t(9)},
        {"GeoSides", std::string("nan")},
        {"GeoSides", 1e12},
    };
    auto& u = standard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The expected value comes from the range table itself, so the test keeps working if a
        // built-in value is changed there.
        const DefaultRange* r = TBDefaultRange(c.key);
        ASSERT_TRUE(r);
        // The value goes in past the range check of the writers, as if it had been typed into the
        // defaults file.
        u.setObjectForKey(c.stored, c.key);
        EXPECT_EQ(TBGetDefaultFloatValue(c.key), float(r->builtIn));
        EXPECT_EQ(TBGetDefaultIntValue(c.key), int(r->builtIn));
    }
    // One line, however often the key is read.
    u.setStringForKey("nan", "JpegGamma");
    // The message appears once per key, so this part needs a key that the cases above have not
    // already used up.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TBGetDefaultFloatValue("JpegGamma"), 1.0f);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("JpegGamma"), std::string::npos) << said;
    // The first and last places where the name occurs are the same, so it was printed exactly once
    // in three reads.
    EXPECT_EQ(said.find("JpegGamma"), said.rfind("JpegGamma")) << said;

    // Values in range are read as they stand, ends included.
    u.setStringForKey("0.25", "LineWidth");
    EXPECT_EQ(TBGetDefaultFloatValue("LineWidth"), 0.25f);
    u.setStringForKey("1000", "BrushMaxWidth");
    EXPECT_EQ(TBGetDefaultFloatValue("BrushMaxWidth"), 1000.0f);
    for (const Case& c : cases) u.removeObjectForKey(c.key);
    u.removeObjectForKey("JpegGamma");
}

TEST(DefaultsAccess, NumberWritersStoreWithinTheRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A value out of range is replaced by the key's built-in one, not moved to the nearest end:
    // BrushMaxWidth accepts 1000, yet 1e30 is stored as 50. Not-a-number and infinity are treated
    // the same way.
    struct Case {
        const char* key;
        float written;
        float stored;
    } floats[] = {
        {"LineWidth", nan, 1},           {"LineWidth", inf, 1},          {"LineWidth", -2, 1},
        {"LineWidth", 2.5f, 2.5f},       {"TIFFLockedPercent", 5, 1},    {"TIFFLockedPercent", 0.5f, 0.5f},
        {"BrushMaxWidth", 1e30f, 50},    {"BrushMaxWidth", 1000, 1000},
    };
    auto& u = standard();
    for (const Case& c : floats) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.written));
        TBWriteDefaultFloatValue(c.key, c.written);
        // Reading the store directly matters here: TBGetDefaultFloatValue would itself replace a
        // bad value and hide that it had been written.
        EXPECT_EQ(float(u.doubleForKey(c.key)), c.stored);
        u.removeObjectForKey(c.key);
    }
    TBWriteDefaultIntValue("UndoLevels", -3);
    // Integers follow the same rule: -3 undo levels become the built-in 15, and ruler unit 7
    // becomes 0, while 3 is kept.
    EXPECT_EQ(u.integerForKey("UndoLevels"), 15);
    TBWriteDefaultIntValue("RulerUnits", 7);
    EXPECT_EQ(u.integerForKey("RulerUnits"), 0);
    TBWriteDefaultIntValue("RulerUnits", 3);
    EXPECT_EQ(u.integerForKey("RulerUnits"), 3);
    u.removeObjectForKey("UndoLevels");
    u.removeObjectForKey("RulerUnits");
    // Keys without a range keep any value.
    TBWriteDefaultFloatValue("DA_Free", -1e30f);
    EXPECT_EQ(TBGetDefaultFloatValue("DA_Free"), -1e30f);
}

}  // namespace
