// Date texts and address blocks: formats, daily updating, the box they keep, archives.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <thread>

#include "model/AddressGraphic.h"
#include "model/BitSwap.h"
#include "model/DateFunctions.h"
#include "model/DateText.h"
#include "platform/appkit/RTFReader.h"
#include "platform/foundation/Archiver.h"
#include "platform/graphics/PainterContext.h"

namespace pellum::testing {

// Writes the date tail the test gives it after the text part; reads as a DateText.
class OldDate : public DateText {
    KIT_CLASS(OldDate)
public:
    static std::function<void(kit::Archiver&)> tail;
    void encodeWithCoder(kit::Archiver& coder) const override {
        TextGraphic::encodeWithCoder(coder);
        tail(coder);
    }
};
std::function<void(kit::Archiver&)> OldDate::tail;
KIT_DEFINE_ARCHIVABLE_CLASS(OldDate, DateText, 0)

// An address block written as version 3 wrote it: no alignment after the text.
class OldAddress : public AddressGraphic {
    KIT_CLASS(OldAddress)
public:
    void encodeWithCoder(kit::Archiver& coder) const override { TextGraphic::encodeWithCoder(coder); }
};
KIT_DEFINE_ARCHIVABLE_CLASS(OldAddress, AddressGraphic, 0)

namespace {

const int kDay = julian_date(15, 12, 2026);

struct Clock {
    int day = kDay;
    Clock() { DateText::clock() = [this] { return day; }; }
    ~Clock() { DateText::clock() = [] { return today(); }; }
};

template <class T> kit::Ref<T> roundTrip(const kit::Object* o, const char* cls = nullptr, int version = 0) {
    kit::Archiver coder;
    if (cls) coder.overrideVersion(cls, version);
    coder.encodeRootObject(o);
    kit::Ref<kit::Object> back = kit::Unarchiver::unarchiveObjectWithData(coder.archiverData());
    return kit::Ref<T>(kit::cast<T>(back));
}

}  // namespace

TEST(DateText, ShowsTheDayInItsFormatAndKeepsItsBox) {
    Clock clock;
    auto d = kit::make<DateText>();
    kit::Ref<kit::Font> f = kit::Font::fontWithName("Helvetica", 12);
    d->initFrameInFont({10, 20, 200, 24}, nullptr, f.get());
    EXPECT_EQ(d->string(), "Tuesday, December 15, 2026");
    EXPECT_EQ(d->bounds(), kit::Rect(10, 20, 200, 24));
    EXPECT_TRUE(d->alwaysUpdate());
    EXPECT_EQ(d->lastUpdateTime(), kDay);

    d->setDateFormat(-2);
    EXPECT_EQ(d->dateFormatTag(), -2);
    EXPECT_EQ(d->string(), "12/15/2026");
    EXPECT_EQ(d->bounds(), kit::Rect(10, 20, 200, 24));

    // The same day: drawing leaves the text untouched; a new day rewrites it.
    std::optional<std::string> before = d->richTextData();
    EXPECT_FALSE(d->getCurrentTime());
    EXPECT_EQ(d->richTextData(), before);
    clock.day = kDay + 1;
    d->updateCurrentTime();
    EXPECT_EQ(d->string(), "12/16/2026");
    // A fixed date stays until the format changes, which takes it to today.
    d->setAlwaysUpdate(false);
    clock.day = kDay + 2;
    EXPECT_EQ(d->string(), "12/16/2026");
    d->setDateFormat(1);
    EXPECT_EQ(d->string(), "12/17/2026");
    EXPECT_EQ(d->title(), "Date Marker");
}

// A new day is taken on the main thread before band threads draw; they change nothing.
TEST(DateText, ABandThreadDrawsWithoutRewritingTheDate) {
    Clock clock;
    auto d = kit::make<DateText>();
    kit::Ref<kit::Font> f = kit::Font::fontWithName("Helvetica", 12);
    d->initFrameInFont({10, 20, 200, 24}, nullptr, f.get());
    d->setDateFormat(-2);
    clock.day = kDay + 1;
    const std::optional<std::string> before = d->richTextData();
    std::thread band([&d] {
        QImage image(10, 10, QImage::Format_ARGB32);
        kit::PainterContext ctx(&image, 1.0, true);
        kit::ScopedContext scope(&ctx);
        d->draw();
        ctx.end();
    });
    band.join();
    EXPECT_EQ(d->richTextData(), before);
    EXPECT_TRUE(d->prepareToDrawOnThreads());
    EXPECT_EQ(d->string(), "12/16/2026");
}

TEST(DateText, ArchivesOfBothFormsReadAndNeedUpdate) {
    Clock clock;
    auto d = kit::make<DateText>();
    d->initFrameInFont({0, 0, 200, 24}, nullptr, kit::Font::fontWithName("Helvetica", 12).get());
    d->setAlwaysUpdate(false);
    auto back = roundTrip<DateText>(d.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dateFormatTag(), 5);
    EXPECT_EQ(back->lastUpdateTime(), kDay);
    EXPECT_FALSE(back->alwaysUpdate());
    EXPECT_TRUE(back->needsUpdate());

    // Below 300: "sii" with the flag word in the old bit order.
    auto old = kit::make<OldDate>();
    old->init();
    OldDate::tail = [](kit::Archiver& a) {
        short flags = static_cast<short>(TBSwapShortBitFields(DateText::DFlags::updateDate));
        a.encode("sii", flags, 7, kDay);
    };
    auto o = roundTrip<DateText>(old.get(), "DateText", 299);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->alwaysUpdate());
    EXPECT_EQ(o->dateFormatTag(), 7);
    EXPECT_EQ(o->lastUpdateTime(), kDay);
    EXPECT_TRUE(o->needsUpdate());
}

TEST(AddressGraphic, KeepsItsAlignmentApartFromTheText) {
    auto a = kit::make<AddressGraphic>();
    a->newTextInFontXYWHInterHeightAlign("Jane Doe\n1 Main Street", nullptr, kit::Font::fontWithName("Times-Roman", 12).get(),
                                         20, 30, 175, 40, 2, 2);
    EXPECT_EQ(a->bounds(), kit::Rect(20, 30, 175, 40));
    EXPECT_EQ(a->interHeight(), 2);
    EXPECT_FALSE(a->isRichText());
    EXPECT_EQ(a->textAlignment(), 2);
    std::optional<std::string> rtf = a->richTextData();
    ASSERT_TRUE(rtf);
    EXPECT_EQ(kit::RTFReader::read(*rtf).utf8(), "Jane Doe\n1 Main Street");
    a->setTextAlignment(1);
    EXPECT_EQ(a->textAlignment(), 1);
    EXPECT_EQ(a->richTextData(), rtf);  // the stored text is unchanged

    auto back = roundTrip<AddressGraphic>(a.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->textAlignment(), 1);
    EXPECT_EQ(back->richTextData(), rtf);
    // Version 3 and below have no alignment: it reads as 0.
    auto old = kit::make<OldAddress>();
    old->init();
    old->setTextAlignment(2);
    auto v3 = roundTrip<AddressGraphic>(old.get(), "AddressGraphic", 3);
    ASSERT_TRUE(v3);
    EXPECT_EQ(v3->textAlignment(), 0);
}

}  // namespace pellum::testing
