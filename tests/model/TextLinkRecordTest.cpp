// Text links: the string form of a link and its parsing, copies and archives.
#include <gtest/gtest.h>

#include "model/TextLinkRecord.h"

namespace pellum {
namespace {

using Opt = HTMLRecord::OptString;

// Checks the string form of a text link in both directions, then how a record survives copying and
// archiving. A local link is written as LOCAL, the page, a tab, the destination anchor, a newline
// and the source anchor; other links are the HREF, with a newline and source anchor if there is
// one. An absent anchor and an empty one are different values, and the tables cover both.
TEST(TextLinkRecord, StringForms) {
    // A given destination brings the newline even without a source, while an empty source without
    // a destination ends at the tab. Links outside the document ignore page and destination.
    const struct { Opt href; bool local; int page; Opt src, dst; std::string form; } cases[] = {
        {std::nullopt, true, 4, "a1", "top", "LOCAL 4\ttop\na1"},
        {std::nullopt, true, 4, "a1", "", "LOCAL 4\t\na1"},
        {std::nullopt, true, 4, std::nullopt, "top", "LOCAL 4\ttop\n"},
        {std::nullopt, true, 12, "", std::nullopt, "LOCAL 12\t"},
        {"http://x.org", false, 1, "x", "ignored", "http://x.org\nx"},
        {"http://x.org", false, 1, std::nullopt, std::nullopt, "http://x.org"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextLinkRecord::HREFLinksToDocPageNumberSourceAnchorDestAnchor(c.href, c.local, c.page, c.src, c.dst),
                  c.form);
}

TEST(TextLinkRecord, Parsing) {
    // The destination counts only when a newline ends it: "LOCAL 3\tend" has none, though its HREF
    // keeps the text. The page is 1 for links that are not local and 0 for LOCAL without a number.
    const struct { std::string s; bool local; Opt href; int page; Opt src, dst; } cases[] = {
        {"LOCAL 4\ttop\na1", true, "LOCAL 4\ttop", 4, "a1", "top"},
        {"LOCAL 4\t\na1", true, "LOCAL 4\t", 4, "a1", ""},
        {"LOCAL 7", true, "LOCAL 7", 7, std::nullopt, std::nullopt},
        {"LOCAL 3\tend", true, "LOCAL 3\tend", 3, std::nullopt, std::nullopt},
        {"http://x.org\nx", false, "http://x.org", 1, "x", std::nullopt},
        {"http://x.org", false, "http://x.org", 1, std::nullopt, std::nullopt},
        {"\nonly", false, std::nullopt, 1, "only", std::nullopt},
        {"LOCAL", true, "LOCAL", 0, std::nullopt, std::nullopt},
        {"", false, "", 1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, as five checks share each string.
        SCOPED_TRACE(c.s);
        EXPECT_EQ(TextLinkRecord::isLocal(c.s), c.local);
        EXPECT_EQ(TextLinkRecord::HREFOnly(c.s), c.href);
        EXPECT_EQ(TextLinkRecord::pageNumberForLink(c.s), c.page);
        EXPECT_EQ(TextLinkRecord::sourceAnchor(c.s), c.src);
        EXPECT_EQ(TextLinkRecord::destinationAnchor(c.s), c.dst);
    }
    auto r = TextLinkRecord::textLinkRecordFromString("LOCAL 4\ttop\na1");
    EXPECT_TRUE(r->linksToThisDoc());
    EXPECT_EQ(r->pageNumber(), 4);
    EXPECT_EQ(r->sourceAnchor(), "a1");
    EXPECT_EQ(r->destinationAnchor(), "top");
    // The string carries no character range, so a parsed record starts with an empty one.
    EXPECT_EQ(r->start(), 0);
    EXPECT_EQ(r->length(), 0u);
    // The string form of the parsed record is the one it came from.
    EXPECT_EQ(TextLinkRecord::HREFLinksToDocPageNumberSourceAnchorDestAnchor(
                  r->HREF(), r->linksToThisDoc(), r->pageNumber(), r->sourceAnchor(), r->destinationAnchor()),
              "LOCAL 4\ttop\na1");
}

TEST(TextLinkRecord, CopyAndArchive) {
    auto t = kit::make<TextLinkRecord>();
    t->initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor("http://h", "c", 5, 9, false, 1,
                                                                                 "s", std::nullopt);
    // Set before both duplications, because they treat it differently: copy() drops the alternate
    // image, deepCopy keeps it.
    t->setAltImageURL("alt.gif");
    kit::Ref<HTMLRecord> c = t->copy();
    // copy() is typed as returning the base record, so the cast proves that the copy is still a
    // text link.
    auto* tc = kit::cast<TextLinkRecord>(c);
    ASSERT_TRUE(tc);
    EXPECT_EQ(tc->start(), 5);
    EXPECT_EQ(tc->length(), 9u);
    EXPECT_EQ(tc->sourceAnchor(), "s");
    EXPECT_FALSE(tc->altImageURL().has_value());

    kit::Ref<kit::Object> back = kit::deepCopy(t.get());
    auto* tb = kit::cast<TextLinkRecord>(back);
    ASSERT_TRUE(tb);
    EXPECT_TRUE(tb->isEqual(t.get()));
    EXPECT_EQ(tb->altImageURL(), std::optional<std::string>("alt.gif"));
}

}  // namespace
}  // namespace pellum
