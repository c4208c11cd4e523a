// Colours: spaces, named colours, equality, alpha handling and archives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/foundation/Array.h"
#include "platform/graphics/Color.h"

namespace {

using kit::Color;
using kit::Ref;
using Space = Color::Space;

// Restores the process-wide alpha setting after a test.
struct AlphaGuard {
    // Read when the guard is constructed, so the guard must be declared before the test's first
    // setIgnoresAlpha.
    bool saved = Color::ignoresAlpha();
    ~AlphaGuard() { Color::setIgnoresAlpha(saved); }
};

// One expected colour. For the white space only c0 is compared; c1 and c2 are fillers there.
struct Named {
    const char* name;
    const Ref<Color>& (*make)();
    Space space;
    float c0, c1, c2, alpha;
};

TEST(Color, NamedColours) {
    const Named table[] = {
        {"black", Color::black, Space::CalibratedWhite, 0, 0, 0, 1},
        {"white", Color::white, Space::CalibratedWhite, 1, 0, 0, 1},
        {"lightGray", Color::lightGray, Space::CalibratedWhite, 2.0f / 3, 0, 0, 1},
        {"gray", Color::gray, Space::CalibratedWhite, 0.5f, 0, 0, 1},
        {"darkGray", Color::darkGray, Space::CalibratedWhite, 1.0f / 3, 0, 0, 1},
        {"blue", Color::blue, Space::CalibratedRGB, 0, 0, 1, 1},
        {"red", Color::red, Space::CalibratedRGB, 1, 0, 0, 1},
        {"yellow", Color::yellow, Space::CalibratedRGB, 1, 1, 0, 1},
        {"clear", Color::clear, Space::CalibratedWhite, 0, 0, 0, 0},
    };
    for (const Named& n : table) {
        Ref<Color> c = n.make();
        SCOPED_TRACE(n.name);
        EXPECT_EQ(c->space(), n.space);
        EXPECT_FLOAT_EQ(c->component(0), n.c0);
        if (n.space == Space::CalibratedRGB) {
            EXPECT_FLOAT_EQ(c->component(1), n.c1);
            EXPECT_FLOAT_EQ(c->component(2), n.c2);
        }
        // Compared exactly, since the alphas 0 and 1 have no rounding; components such as 2/3 need
        // the float tolerance above.
        EXPECT_EQ(c->alpha(), n.alpha);
    }
}

TEST(Color, EqualityBySpaceComponentsAndAlpha) {
    EXPECT_TRUE(Color::colorWithCalibratedWhite(0)->isEqual(Color::black().get()));
    EXPECT_TRUE(Color::colorWithCalibratedRGB(1, 0, 0)->isEqual(Color::red().get()));
    EXPECT_FALSE(Color::colorWithCalibratedRGB(0, 0, 0)->isEqual(Color::black().get()));  // other space
    EXPECT_FALSE(Color::colorWithCalibratedWhite(0, 0.5f)->isEqual(Color::black().get()));
    EXPECT_FALSE(Color::black()->isEqual(Color::darkGray().get()));
    // An object of another class, or null, is simply unequal.
    EXPECT_FALSE(Color::black()->isEqual(kit::Array::array().get()));
    EXPECT_FALSE(Color::black()->isEqual(nullptr));
    Ref<Color> copy = Color::gray()->copy();
    EXPECT_NE(copy.get(), Color::gray().get());
    EXPECT_TRUE(copy->isEqual(Color::gray().get()));
}

TEST(Color, ConversionToRGBAndBrightness) {
    float r, g, b, a;
    // Black is added to each ink and the sum taken from 1: red 1 - (0.2 + 0.1) = 0.7, green 1 -
    // 0.1 = 0.9, blue 1 - 1.1, which stops at 0. Multiplying instead would give red 0.72.
    Color::colorWithDeviceCMYK(0.2f, 0, 1, 0.1f, 0.5f)->getRGB(&r, &g, &b, &a);
    EXPECT_FLOAT_EQ(r, 0.7f);
    EXPECT_FLOAT_EQ(g, 0.9f);
    EXPECT_FLOAT_EQ(b, 0);
    EXPECT_FLOAT_EQ(a, 0.5f);
    Color::lightGray()->getRGB(&r, &g, &b);
    EXPECT_FLOAT_EQ(g, 2.0f / 3);
    // Brightness is the largest component; the mean of these three would be about 0.47.
    EXPECT_FLOAT_EQ(Color::colorWithCalibratedRGB(0.2f, 0.8f, 0.4f)->brightness(), 0.8f);
    // Components outside 0..1 are clamped, NaN reads as 0.
    Ref<Color> c = Color::colorWithCalibratedRGB(1.5f, -1, std::nanf(""), 2);
    EXPECT_EQ(c->component(0), 1);
    EXPECT_EQ(c->component(1), 0);
    EXPECT_EQ(c->component(2), 0);
    EXPECT_EQ(c->alpha(), 1);
}

TEST(Color, IgnoresAlphaMakesLaterColoursOpaque) {
    AlphaGuard guard;
    // Set explicitly, because with the setting on the next colour would be made with alpha 1 and
    // the later 0.25 checks would fail.
    Color::setIgnoresAlpha(false);
    Ref<Color> before = Color::colorWithCalibratedRGB(1, 0, 0, 0.25f);
    Color::setIgnoresAlpha(true);
    EXPECT_TRUE(Color::ignoresAlpha());
    // The setting acts when a colour is made, so one that exists already keeps its alpha.
    EXPECT_EQ(before->alpha(), 0.25f);
    EXPECT_EQ(Color::colorWithCalibratedRGB(1, 0, 0, 0.25f)->alpha(), 1);
    EXPECT_EQ(Color::colorWithCalibratedWhite(0.5f, 0)->alpha(), 1);
    EXPECT_EQ(Color::colorWithDeviceCMYK(0, 0, 0, 1, 0.1f)->alpha(), 1);
    // colorWithAlpha makes a new colour, so the setting overrides even the alpha asked for.
    EXPECT_EQ(before->colorWithAlpha(0.5f)->alpha(), 1);
    // Colours read back keep their stored alpha: reading loses nothing.
    Ref<Color> back = kit::cast<Color>(kit::deepCopy(before.get()));
    ASSERT_TRUE(back);
    // The setting is still on here: deepCopy must not force alpha to 1 as the factories do.
    EXPECT_EQ(back->alpha(), 0.25f);
    Color::setIgnoresAlpha(false);
    EXPECT_EQ(before->colorWithAlpha(0.5f)->alpha(), 0.5f);
}

TEST(ColorArchive, EverySpaceRoundTripsAndSharedColoursStayShared) {
    Ref<Color> shared = Color::colorWithDeviceCMYK(0.1f, 0.2f, 0.3f, 0.4f, 0.5f);
    Ref<kit::Array> a = kit::Array::array();
    a->addObject(Color::colorWithCalibratedRGB(0.950266f, 1.0f, 0.545895f));
    a->addObject(Color::colorWithCalibratedWhite(2.0f / 3, 0.75f));
    a->addObject(shared);
    a->addObject(shared);
    a->addObject(Color::clear());
    Ref<kit::Array> b = kit::cast<kit::Array>(kit::deepCopy(a.get()));
    ASSERT_TRUE(b);
    // The loop below indexes b by a's count, so unequal counts must end the test here.
    ASSERT_EQ(b->count(), a->count());
    for (std::size_t i = 0; i < a->count(); ++i) {
        EXPECT_TRUE(b->objectAt(i)->isEqual(a->objectAt(i))) << i << " " << b->objectAt(i)->description();
        EXPECT_NE(b->objectAt(i), a->objectAt(i));
    }
    // Both entries were one object in a, so the copy must hold one new object twice, not two equal
    // ones.
    EXPECT_EQ(b->objectAt(2), b->objectAt(3));
}

// Hand-made archive of one Color with the given stored values.
kit::Bytes colourBytes(int space, const float c[4], float alpha) {
    // Written byte by byte because the Color factories clamp what they are given: a colour made
    // with 7 or NaN would never reach an archive with that value.
    kit::Bytes b = {'P', 'L', 'M', 'A', 1, 0, 0, 0};
    // Low byte first whatever the host's order: 258 becomes 2, 1, 0, 0. A space of -1 arrives here
    // as four bytes of 255.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto f32 = [&](float f) {
        std::uint32_t v;
        // Copies the bit pattern, where a cast would convert the number; NaN gets through this way
        // too.
        std::memcpy(&v, &f, 4);
        u32(v);
    };
    auto text = [&](std::string_view s) {
        // The length takes a single byte, so a text may have at most 255 characters; "Color"
        // becomes 5 and its five letters.
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    b.insert(b.end(), {'V', 0});
    text("@");
    b.insert(b.end(), {1, 1});  // a new object of a new class
    text("Color");
    u32(1);
    b.push_back(1);
    text("Object");
    u32(0);
    b.push_back(0);
    b.insert(b.end(), {'V', 0});
    // The type string must match the writes after it in kind and order: one int, four floats and
    // one more float, 24 bytes in all.
    text("i[4f]f");
    u32(static_cast<std::uint32_t>(space));
    for (int i = 0; i < 4; ++i) f32(c[i]);
    f32(alpha);
    b.push_back('E');
    return b;
}

TEST(ColorArchive, DamagedColourRecordsAreRefused) {
    const float good[4] = {0.5f, 0.5f, 0.5f, 0};
    // The sound record must load first; otherwise a mistake in the hand-made layout could cause
    // the throws below and hide a missing check.
    ASSERT_TRUE(kit::Unarchiver::unarchiveObjectWithData(colourBytes(0, good, 1)));
    const float wild[4] = {0.5f, 7, 0.5f, 0};
    const float nan[4] = {std::nanf(""), 0, 0, 0};
    // Each row spoils one value: a space out of range on either side, a component of 7, a NaN, an
    // alpha of 1.5. Reading throws on these, whereas the factories clamp such components and
    // alphas.
    struct {
        int space;
        const float* c;
        float alpha;
    } bad[] = {{3, good, 1}, {-1, good, 1}, {0, wild, 1}, {1, nan, 1}, {0, good, 1.5f}};
    for (const auto& x : bad)
        EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(colourBytes(x.space, x.c, x.alpha)), kit::ArchiveError);
}

TEST(ColorArchive, OldColourRecordsRoundTrip) {
    kit::Archiver a;
    kit::encodeNXColor(a, Color::colorWithCalibratedRGB(0.25f, 0.5f, 1, 0.75f).get());
    kit::encodeNXColor(a, Color::gray().get());
    kit::encodeNXColor(a, Color::colorWithDeviceCMYK(0, 1, 0, 0).get());
    kit::encodeNXColor(a, nullptr);
    // Records carry no key to look up, so they are decoded in the order they were encoded.
    kit::Unarchiver u(a.archiverData());
    EXPECT_TRUE(kit::decodeNXColor(u)->isEqual(Color::colorWithCalibratedRGB(0.25f, 0.5f, 1, 0.75f).get()));
    EXPECT_TRUE(kit::decodeNXColor(u)->isEqual(Color::gray().get()));  // a grey comes back as white
    // The CMYK colour comes back as RGB: full magenta leaves red 1, green 1 - 1 = 0 and blue 1.
    EXPECT_TRUE(kit::decodeNXColor(u)->isEqual(Color::colorWithCalibratedRGB(1, 0, 1).get()));
    // A null colour does not come back as null but as black.
    EXPECT_TRUE(kit::decodeNXColor(u)->isEqual(Color::black().get()));
    // Holds only if each decode consumed exactly what its encode wrote.
    EXPECT_TRUE(u.atEnd());
}

TEST(ColorArchive, DamagedOldColourRecordsAreRefused) {
    kit::Archiver a;
    // The second float, 1.5, lies outside 0..1.
    a.encode("ffff", 0.5f, 1.5f, 0.0f, 1.0f);
    // Three floats where the record above has four.
    a.encode("fff", 0.5f, 0.5f, 0.0f);
    kit::Unarchiver u(a.archiverData());
    EXPECT_THROW(kit::decodeNXColor(u), kit::ArchiveError);
    EXPECT_THROW(kit::decodeNXColor(u), kit::ArchiveError);
}

}  // namespace
