// Names, titles, the note, object links, the web link on a Command-click and inspector choice.
#include <gtest/gtest.h>

#include "GraphicFakes.h"

namespace pellum::testing {
namespace {

class Doc : public DocumentServices {
public:
    // The expected name below begins with "Brochure", so the extension has to be dropped.
    std::string docName() const override { return "Brochure.pellum"; }
};

TEST(GraphicNames, TitlesAndNames) {
    // Seventeen characters are the limit: 17 stay as they are, while 18 are cut to 17 and marked
    // with a plus sign.
    EXPECT_EQ(Graphic::formattedTitle("abcdefghijklmnopq"), "abcdefghijklmnopq");
    EXPECT_EQ(Graphic::formattedTitle("abcdefghijklmnopqr"), "abcdefghijklmnopq+");
    EXPECT_EQ(Graphic::formattedTitle(""), "");
    EXPECT_EQ(Graphic::cleanedUpTitle("a\tb"), "a b");
    // A line break at the end is dropped, while a tab becomes a space even at the start.
    EXPECT_EQ(Graphic::cleanedUpTitle("ab\n"), "ab");
    EXPECT_EQ(Graphic::cleanedUpTitle("\tab"), " ab");
    EXPECT_EQ(Graphic::reduceStringToLength("abcdef", 3), "abc");
    EXPECT_EQ(Graphic::reduceStringToLength("ab", 3), "ab");

    auto g = Graphic::newGraphic<Graphic>();
    // An empty note counts as none, so the name falls back to title and identifier.
    g->setNote("");
    EXPECT_FALSE(g->note());
    EXPECT_EQ(g->graphicName(), g->title() + "_" + std::to_string(g->identifier()));
    g->setNote("Headline banner");
    EXPECT_EQ(g->graphicName(), "Headline banner");
    // The note is cut to ten characters, "Headline b", before the identifier is added, which keeps
    // shortened names distinct.
    EXPECT_EQ(g->formattedGraphicName(), "Headline b_" + std::to_string(g->identifier()));
    Doc doc;
    // Page index 0 is printed as 01: counted from one, with two digits.
    EXPECT_EQ(g->graphicNameForDocPage(&doc, 0), "Brochure_01_Headline b_" + std::to_string(g->identifier()));
}

TEST(GraphicLinks, SelectionDescribesTheIdentifier) {
    auto g = Graphic::newGraphic<Graphic>();
    std::string text = "1 " + std::to_string(g->identifier());
    std::vector<std::uint8_t> expect(text.begin(), text.end());
    // The description includes its terminating zero byte.
    expect.push_back(0);
    EXPECT_EQ(g->selection()->descriptionData(), expect);
    // Asking with no selection gives null, not the graphic itself.
    EXPECT_EQ(g->graphicLinkedBy(nullptr), nullptr);
    EXPECT_EQ(g->graphicIdentifiedBy(g->identifier()), g.get());
    EXPECT_EQ(g->graphicIdentifiedBy(g->identifier() + 1), nullptr);
}

TEST(GraphicLinks, CommandClickFollowsTheWebLink) {
    FakeCanvas canvas;
    const kit::Event click = kit::Event::mouse(kit::EventType::LeftMouseDown, {10, 10}, 0, kit::CommandKeyMask);
    // Differs from click only in the missing Command key, so a different answer must come from
    // that.
    const kit::Event plainClick = kit::Event::mouse(kit::EventType::LeftMouseDown, {10, 10}, 0, 0);
    auto g = Graphic::newGraphic<Graphic>();
    g->setBounds({0, 0, 50, 50});
    EXPECT_FALSE(g->handleEventAtInView(click, {10, 10}, &canvas));  // no record

    auto local = kit::make<HTMLRecord>();
    local->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor(std::nullopt, std::nullopt, true, 3,
                                                                        std::nullopt, "top");
    g->setHtmlRecord(local.get());
    EXPECT_FALSE(g->handleEventAtInView(plainClick, {10, 10}, &canvas));
    // The event itself still says (10, 10); the point passed beside it is what misses the 50 by 50
    // bounds.
    EXPECT_FALSE(g->handleEventAtInView(click, {60, 10}, &canvas));
    EXPECT_TRUE(g->handleEventAtInView(click, {10, 10}, &canvas));
    // One entry after three calls: the two refused clicks did not reach the canvas.
    ASSERT_EQ(canvas.seeks.size(), 1u);
    EXPECT_EQ(canvas.seeks[0], (std::pair<int, std::string>{3, "top"}));

    auto ext = kit::make<HTMLRecord>();
    ext->initForHREFAndCommentAndChapter("http://example.org", std::nullopt, nullptr);
    g->setHtmlRecord(ext.get());
    // The canvas's refusal must come back as the result, although the address was still passed to
    // it once.
    canvas.urlResult = false;
    EXPECT_FALSE(g->handleEventAtInView(click, {10, 10}, &canvas));
    ASSERT_EQ(canvas.urls.size(), 1u);
    EXPECT_EQ(canvas.urls[0], "http://example.org");
}

TEST(GraphicLinks, InspectorPanesAreKeptOnlyWhenTheyApply) {
    // The panes are found through the shared application, so it must be registered before the
    // graphic is asked.
    ScopedFakeApp fake;
    auto g = Graphic::newGraphic<Graphic>();
    FakeInspector& c = fake.app.inspectorController;
    EXPECT_EQ(g->firstInspector(), &c.first);
    EXPECT_EQ(g->secondInspector(), &c.second);
    FakePane size("SizeLoc");
    // The fake inspector accepts each pane except other, so this one is remembered and returned in
    // place of the default.
    g->setLastFirstInspector(&size);
    EXPECT_EQ(g->firstInspector(), &size);
    // A remembered pane that does not apply is passed over in favour of the default.
    g->setLastFirstInspector(&c.other);
    EXPECT_EQ(g->firstInspector(), &c.first);
    // The two slots are independent: the first still holds the unsuitable pane while the second
    // accepts this one.
    g->setLastSecondInspector(&size);
    EXPECT_EQ(g->secondInspector(), &size);
}

TEST(GraphicLinks, NeutralAnswersOfThePlainGraphic) {
    auto g = Graphic::newGraphic<Graphic>();
    EXPECT_EQ(g->patternName(), "Default_Pattern");
    EXPECT_EQ(*g->fillOffset(), (kit::Point{0.3f, 0.3f}));
    EXPECT_EQ(*g->radiusPtr(), 10);
    EXPECT_EQ(*g->relativeRadiusPtr(), 20);
    *g->interHeightPtr() = 5;
    // The 5 written through the pointer is gone: a plain graphic has no such height, and the next
    // call hands out 0 again.
    EXPECT_EQ(*g->interHeightPtr(), 0);
    // A plain graphic has no gradient, so the start colour goes to its single colour; in the same
    // way the outer width below goes to the line width.
    g->changeFillStartColor(kit::Color::red().get());
    EXPECT_TRUE(g->color()->isEqual(kit::Color::red().get()));
    float w = 3;
    g->changeOutWidth(&w);
    EXPECT_EQ(g->lineWidth(), 3);
    // With nothing to convert, the graphic answers with itself rather than a copy.
    EXPECT_EQ(g->replaceWithImage().get(), g.get());
    EXPECT_EQ(g->graphicCount(), 1);
}

}  // namespace
}  // namespace pellum::testing
