/*
 * Checks that pasteboard data promised at declaration is produced by the owner's callback when a
 * reader asks, and that later contents replace it. One parameterized test takes the general board
 * and a named one through the same steps: declare, supply, read, then take over with foreign data.
 * A second test goes through Qt's clipboard to show that the general board and the system
 * clipboard share their contents in both directions. Boards outlive a single test, so change
 * counts are compared with a value read beforehand, not with fixed numbers.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/appkit/Pasteboard.h"

namespace {

using kit::Pasteboard;

Pasteboard::Bytes bytes(const std::string& s) { return Pasteboard::Bytes(s.begin(), s.end()); }

// Both kinds of pasteboard: data is made once, when first asked, and only for declared
// types; a new declaration or foreign contents end the old owner's contents.
class PasteboardKinds : public testing::TestWithParam<bool> {
protected:
    Pasteboard* board() const { return GetParam() ? Pasteboard::general() : Pasteboard::named("test board"); }
};

TEST_P(PasteboardKinds, LazyDataIsMadeOnceWhenAsked) {
    Pasteboard* pb = board();
    int before = pb->changeCount();
    std::vector<std::string> asked;
    // The owner keeps a reference to the local list asked, so its contents must end before the
    // test does; setForeignData below sees to that.
    int count = pb->declareTypesOwner({"application/x-pellum-test", kit::PostScriptPboardType},
                                      [&](Pasteboard& b, const std::string& type) {
                                          asked.push_back(type);
                                          b.setStringForType("%!PS made", type);
                                      });
    EXPECT_GT(count, before);
    EXPECT_EQ(count, pb->changeCount());
    // Data supplied directly fills a declared type without the owner, which is why asked later
    // holds the PostScript type alone.
    EXPECT_TRUE(pb->setDataForType(bytes("own"), "application/x-pellum-test"));
    EXPECT_FALSE(pb->setDataForType(bytes("x"), kit::TIFFPboardType));  // not declared
    EXPECT_EQ(pb->types(), (std::vector<std::string>{"application/x-pellum-test", kit::PostScriptPboardType}));
    EXPECT_TRUE(asked.empty());

    EXPECT_EQ(pb->stringForType(kit::PostScriptPboardType), "%!PS made");
    // The second read must come from the stored result; another call of the owner would add a
    // second entry to asked.
    EXPECT_EQ(pb->stringForType(kit::PostScriptPboardType), "%!PS made");
    EXPECT_EQ(asked, std::vector<std::string>{kit::PostScriptPboardType});
    EXPECT_EQ(pb->stringForType("application/x-pellum-test"), "own");
    EXPECT_FALSE(pb->dataForType(kit::TIFFPboardType));

    pb->setForeignData({{kit::StringPboardType, bytes("from elsewhere")}});
    EXPECT_GT(pb->changeCount(), count);
    EXPECT_EQ(pb->types(), std::vector<std::string>{kit::StringPboardType});
    // The type was declared by the former owner, but the foreign contents replaced that
    // declaration, so a late supply is refused.
    EXPECT_FALSE(pb->setDataForType(bytes("late"), "application/x-pellum-test"));
    EXPECT_EQ(pb->stringForType(kit::StringPboardType), "from elsewhere");
}

INSTANTIATE_TEST_SUITE_P(Pasteboard, PasteboardKinds, testing::Bool(),
                         [](const auto& info) { return info.param ? "general" : "named"; });

TEST(Pasteboard, GeneralIsTheSystemClipboard) {
    Pasteboard* pb = Pasteboard::general();
    pb->declareTypesOwner({kit::StringPboardType}, [](Pasteboard& b, const std::string& type) {
        b.setStringForType("lazy text", type);
    });
    // A reader of the clipboard itself gets the owner's data.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "lazy text");

    // Another program takes the clipboard: the count moves, its data is read.
    int before = pb->changeCount();
    auto* md = new QMimeData;
    md->setData("text/rtf", "{\\rtf1 x}");
    // The clipboard takes ownership of md, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(md);
    EXPECT_GT(pb->changeCount(), before);
    // Data stored under the MIME name text/rtf is found through the board's own RTF type.
    EXPECT_EQ(pb->stringForType(kit::RTFPboardType), "{\\rtf1 x}");
    EXPECT_NE(Pasteboard::named("other"), pb);
    // A name stands for one shared board: asking again gives the same pointer.
    EXPECT_EQ(Pasteboard::named("other"), Pasteboard::named("other"));
}

}  // namespace
