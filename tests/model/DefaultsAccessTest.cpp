#include <gtest/gtest.h>

#include <limits>

#include "model/DefaultsAccess.h"
#include "platform/foundation/String.h"
#include "platform/foundation/UserDefaults.h"

using namespace pellum;

namespace {

kit::UserDefaults& standard() { return kit::UserDefaults::standardUserDefaults(); }

TEST(DefaultsAccess, MissingKeysReadEmptyValues) {
    EXPECT_EQ(TBGetDefaultIntValue("DA_Missing"), 0);
    EXPECT_EQ(TBGetDefaultFloatValue("DA_Missing"), 0.0f);
    EXPECT_FALSE(TBGetDefaultBoolValue("DA_Missing"));
    EXPECT_EQ(TBGetDefaultStringValue("DA_Missing"), "");
    kit::Ref<kit::Color> c = TBGetDefaultColorValue("DA_Missing");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isEqual(kit::Color::black().get()));
}

TEST(DefaultsAccess, WritersStoreWhatReadersAnswer) {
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

}  // namespace
