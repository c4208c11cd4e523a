/*
 * Checks copy, cut and paste on the graphics canvas: what reaches the pasteboard, how own and
 * foreign data are read back, where pasted graphics land, and what Undo returns. Most tests build
 * a Page from the fixture, insert and select a graphic, copy it, paste, and look at the front of
 * glist(), where new graphics arrive. The general pasteboard is one object shared by the tests, so
 * a test fills it, by a copy or by setForeignData, before it reads from it. Several tests destroy
 * the copying canvas first, or paste into another one, to show that the data stands on its own.
 */
#include <gtest/gtest.h>

#include <map>

#include <QImage>

#include "CanvasFixture.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/PasteboardTypes.h"
#include "model/Image.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {

// A graphic that may carry a link: it notes whether a paste asked for a new identifier.
class LinkableTestGraphic : public Graphic {
    KIT_CLASS(LinkableTestGraphic)
public:
    bool mightBeLinked() const override { return true; }
    void readLinkFromPasteboardUsingManagerUseNewIdentifier(kit::Object*, LinkManager*, bool useNew) override {
        if (useNew) resetIdentifier();
        asked.push_back(useNew);
    }
    // Static because a paste creates new instances the test has no hold on; their answers are
    // gathered here in paste order. It outlives a test, so it has to be cleared before the pastes
    // to be checked.
    static inline std::vector<bool> asked;
};

KIT_DEFINE_ARCHIVABLE_CLASS(LinkableTestGraphic, Graphic, 0)

namespace {

using test::Page;
using test::box;

kit::Pasteboard* general() { return kit::Pasteboard::general(); }

kit::Pasteboard::Bytes bytes(const std::string& s) { return kit::Pasteboard::Bytes(s.begin(), s.end()); }

kit::Point originOf(const kit::Ref<Graphic>& g) { return g->bounds().origin; }

// Clears the selection first, so that a following copy or cut takes g and nothing that an earlier
// insert or paste left selected.
void selectOnly(GraphicView& v, Graphic* g) {
    v.deselectAll(&v);
    v.selectGraphicAndDraw(g, false);
}

// Puts a graphic on the page, selects it alone and copies it.
kit::Ref<Graphic> copyOneAt(GraphicView& v, float x, float y) {
    // The reference is returned so that a test can read the original's position later, or delete
    // it and let go of it.
    auto a = box(x, y);
    v.insertGraphic(a.get());
    selectOnly(v, a.get());
    v.copy();
    return a;
}

TEST(PasteboardTypes, ChooseAmongOfferedTypes) {
    const TypeList rtfAndText{kit::StringPboardType, kit::RTFPboardType};
    const TypeList ownAndText{kit::StringPboardType, VellixPBType};
    const TypeList png{"image/png"};
    EXPECT_TRUE(IncludesType(ownAndText, VellixPBType));
    EXPECT_FALSE(IncludesType({}, VellixPBType));
    // The second list ranks the types and the offered order does not count: text is offered first
    // here, yet RTF is chosen because it is asked for first.
    EXPECT_EQ(MatchTypes(rtfAndText, {kit::RTFPboardType, kit::StringPboardType}), kit::RTFPboardType);
    // No common type gives the empty string, not an error, so callers compare with "".
    EXPECT_EQ(MatchTypes(png, {kit::TIFFPboardType}), "");
    EXPECT_EQ(TextPasteType(rtfAndText), kit::RTFPboardType);
    EXPECT_EQ(ForeignPasteType(png), "image/png");
    EXPECT_EQ(ForeignPasteType({kit::ColorPboardType}), "");
    // The canvas's own type wins although text stands before it in the offer; without the own type
    // the choice falls to the best text type, as the next line shows.
    EXPECT_EQ(DrawPasteType(ownAndText), VellixPBType);
    EXPECT_EQ(DrawPasteType(rtfAndText), kit::RTFPboardType);
    EXPECT_EQ(TypesDrawExports(), (TypeList{VellixPBType, kit::PostScriptPboardType, kit::TIFFPboardType}));
}

struct OffsetCase {
    // Becomes the last part of the test's name, so it may hold only characters allowed in an
    // identifier.
    const char* name;
    bool grid;
    float step;
};

class PasteOffsets : public testing::TestWithParam<OffsetCase> {};

// Copy, then three pastes: one, two and three steps right of and below the copy, each
// pasted graphic front-most and alone selected, each paste one Undo step.
TEST_P(PasteOffsets, RepeatedPastesStepAway) {
    Page p;
    // The spacing is 10 in both cases. The case without a grid still expects 9, which shows that
    // the spacing counts only while the grid is on.
    p.view.setGridSpacing(10);
    p.view.setGridEnabled(GetParam().grid);
    auto a = copyOneAt(p.view, 100, 400);
    const float s = GetParam().step;
    for (int n = 1; n <= 3; ++n) {
        p.view.paste();
        // These two checks stop the test on failure, because the lines below call front() on both
        // lists.
        ASSERT_EQ(p.view.glist().size(), static_cast<std::size_t>(n + 1));
        ASSERT_EQ(p.view.selectedGraphics().size(), 1u);
        EXPECT_EQ(p.view.selectedGraphics().front().get(), p.view.glist().front().get());
        // y falls as the copy moves down the page. With the grid, the second paste is at (120,
        // 380); without it, the third is at (127, 373).
        EXPECT_EQ(originOf(p.view.glist().front()), (kit::Point{100 + n * s, 400 - n * s})) << n;
        EXPECT_EQ(p.undoTitle(), "Undo Paste");
    }
    // A single undo takes away just the third paste: four graphics become three.
    p.manager.undoChange();
    EXPECT_EQ(p.view.glist().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Pasteboard, PasteOffsets,
                         testing::Values(OffsetCase{"grid", true, 10}, OffsetCase{"noGrid", false, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Paste, AMovedSecondPasteSetsTheStep) {
    Page p;
    auto a = copyOneAt(p.view, 100, 400);
    p.view.paste();
    // The user drags the pasted graphic to 30 points right of the copy, level with it.
    kit::Point to = originOf(a);
    // The shift is taken from where the first paste really landed, so the test does not depend on
    // the default step. With a step of 9 the graphic is at (109, 391) and moves by (21, 9) to
    // (130, 400).
    kit::Point by{to.x + 30 - originOf(p.view.glist().front()).x, to.y - originOf(p.view.glist().front()).y};
    p.view.glist().front()->moveBy(&by);
    p.view.paste();
    // The new step is the distance between original and moved paste, (30, 0). It is added to the
    // last position: 130 + 30 = 160, then 160 + 30 = 190, with y staying at 400.
    EXPECT_EQ(originOf(p.view.glist().front()), (kit::Point{160, 400}));
    p.view.paste();
    EXPECT_EQ(originOf(p.view.glist().front()), (kit::Point{190, 400}));
}

TEST(Paste, ADeletedOriginalGivesTheGridStep) {
    Page p;
    auto a = copyOneAt(p.view, 100, 400);
    p.view.paste();
    // The first pasted graphic is moved far away, then the copied original is deleted.
    kit::Point far{200, 0};
    // Had the original stayed, this drag would set the step for the next paste, as in the test
    // above.
    p.view.glist().front()->moveBy(&far);
    selectOnly(p.view, a.get());
    p.view.delete_();
    // Gives up the test's own reference too, so that it does not keep the deleted graphic alive.
    a = nullptr;
    p.view.paste();
    // With no original to measure from, the paste falls back to two default steps from the copied
    // place: 100 + 2 * 9 = 118 and 400 - 2 * 9 = 382. The drag by 200 has no effect.
    EXPECT_EQ(originOf(p.view.glist().front()), (kit::Point{118, 382}));
}

TEST(Paste, CutThenPasteKeepsPlaceAndIdentifiers) {
    Page p;
    auto a = kit::make<LinkableTestGraphic>();
    a->setBounds({50, 60, 20, 10});
    const int id = a->identifier();
    p.view.insertGraphic(a.get());
    selectOnly(p.view, a.get());
    p.view.cut();
    EXPECT_TRUE(p.view.glist().empty());
    EXPECT_EQ(p.undoTitle(), "Undo Cut");
    // Drops answers left by earlier pastes, so that the comparison below sees exactly the two
    // pastes of this test.
    LinkableTestGraphic::asked.clear();
    p.view.paste();
    ASSERT_EQ(p.view.glist().size(), 1u);
    // The first paste after a cut puts the graphic back: same place, same identifier. The second
    // is a true copy, so it steps by 9 to (59, 51) and gets an identifier of its own.
    EXPECT_EQ(originOf(p.view.glist().front()), (kit::Point{50, 60}));
    EXPECT_EQ(p.view.glist().front()->identifier(), id);
    p.view.paste();
    EXPECT_EQ(originOf(p.view.glist().front()), (kit::Point{59, 51}));
    EXPECT_NE(p.view.glist().front()->identifier(), id);
    // One entry for each paste: the first keeps the identifier, the second asks for a new one. Two
    // graphics with the same identifier would make links to them ambiguous.
    EXPECT_EQ(LinkableTestGraphic::asked, (std::vector<bool>{false, true}));
    // Undoes the second paste, the first paste and the cut, in that order. The pointer comparison
    // shows that undoing the cut brings back the original object and not a decoded copy.
    for (int i = 0; i < 3; ++i) p.manager.undoChange();
    ASSERT_EQ(p.view.glist().size(), 1u);
    EXPECT_EQ(p.view.glist().front().get(), a.get());
}

TEST(Paste, OffPageGraphicsAreCentred) {
    Page p;
    auto a = box(2000, 3000, 40, 20);
    p.view.insertGraphic(a.get());
    selectOnly(p.view, a.get());
    p.view.copy();
    p.view.paste();
    // A paste leaves its graphics selected, so the box of the selection is the box of what was
    // pasted. Its middle has to be that of a 612 by 792 page, (306, 396), within a point.
    kit::Rect b = p.view.getBBoxOfArray(p.view.selectedGraphics());
    EXPECT_NEAR(b.origin.x + b.size.width / 2, 306, 1);
    EXPECT_NEAR(b.origin.y + b.size.height / 2, 396, 1);
}

// Damaged own-type data inserts nothing of it; the foreign types are tried instead.
TEST(Paste, DamagedOwnDataFallsBackToForeignTypes) {
    Page p;
    auto a = box(100, 400);
    p.view.insertGraphic(a.get());
    selectOnly(p.view, a.get());
    auto good = p.view.copySelection();
    ASSERT_TRUE(good);
    // The first half of valid data starts correctly and breaks off later, so it gets further into
    // the reader than "garbage" does. Nothing read before the break may stay on the page.
    kit::Pasteboard::Bytes cut(good->begin(), good->begin() + good->size() / 2);
    for (const auto& damaged : {bytes("garbage"), cut}) {
        general()->setForeignData({{VellixPBType, damaged}});
        EXPECT_FALSE(p.view.pasteFromPasteboard(general()));
        EXPECT_EQ(p.view.glist().size(), 1u);

        general()->setForeignData({{VellixPBType, damaged}, {kit::StringPboardType, bytes("hello")}});
        // The result is false although a text graphic was added: it tells whether graphics of the
        // own type were pasted, not whether the page changed.
        EXPECT_FALSE(p.view.pasteFromPasteboard(general()));
        ASSERT_EQ(p.view.glist().size(), 2u);
        EXPECT_TRUE(GraphicView::graphicIsKindNamed(p.view.glist().front().get(), "TextGraphic"));
        // Back to the one original graphic, so that the counts hold for the next kind of damage.
        p.view.removeGraphic(p.view.glist().front().get());
    }
}

// Text of other programs becomes a text graphic at the centre of the visible page: RTF
// as it stands, plain text read as UTF-8.
TEST(Paste, ForeignTextBecomesATextGraphic) {
    // Only the word Big is text here. If the RTF were pasted as plain characters, the control
    // words would show up in the string and the comparison would fail.
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Times-Roman;}\\f0\\fs40 Big}";
    struct Case {
        const char* what;
        std::map<std::string, kit::Pasteboard::Bytes> offer;
        const char* text;
    };
    // The first text has é as the two UTF-8 bytes c3 a9, which must come out as one character. The
    // second offer holds different words in each type, so the result shows which type was taken.
    const Case cases[] = {
        {"plain", {{kit::StringPboardType, bytes("caf\xc3\xa9")}}, "caf\u00e9"},
        {"rich before plain", {{kit::StringPboardType, bytes("plain")}, {kit::RTFPboardType, bytes(rtf)}}, "Big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page p;
        general()->setForeignData(c.offer);
        p.view.paste();
        ASSERT_EQ(p.view.glist().size(), 1u);
        Graphic* t = p.view.glist().front().get();
        ASSERT_TRUE(GraphicView::graphicIsKindNamed(t, "TextGraphic"));
        EXPECT_EQ(t->string(), c.text);
        EXPECT_FALSE(p.undoTitle().empty());  // one undo step
    }
}

TEST(Paste, CopyAllAndPasteAllKeepOrder) {
    Page p;
    auto front = box(10, 10), back = box(50, 50);
    // Each insert goes to the front of the list, so the back graphic has to be inserted first.
    p.view.insertGraphic(back.get());
    p.view.insertGraphic(front.get());
    // Only one of the two is selected, so the copy can hold both only if copyAll looks past the
    // selection.
    selectOnly(p.view, front.get());
    p.view.copyAll();
    EXPECT_EQ(p.view.selectedGraphics().size(), 1u);  // the selection is restored

    Page q;
    EXPECT_TRUE(q.view.pasteAll());
    ASSERT_EQ(q.view.glist().size(), 2u);
    // Index 0 is the front-most graphic. Paste Page keeps the copied positions without a step,
    // unlike an ordinary paste.
    EXPECT_EQ(originOf(q.view.glist()[0]), originOf(front));
    EXPECT_EQ(originOf(q.view.glist()[1]), originOf(back));
    EXPECT_FALSE(q.undoTitle() == "Undo Paste");
}

// A graphic of a layer the page lacks lands in layer 0, by paste and by Paste Page.
TEST(Paste, DocumentCanvasMovesUnknownLayersToLayerZero) {
    Page p;
    // The page starts with layer 0, so these two calls create layers 1 and 2, and the graphic can
    // go into layer 2 below.
    p.view.addLayerWith("Layer", {});
    p.view.addLayerWith("Layer", {});
    auto a = box(100, 400);
    p.view.insertGraphic(a.get());
    p.view.addGraphicsToLayer({a}, 2);
    selectOnly(p.view, a.get());
    p.view.copy();

    GraphicViewVellix doc(kit::Rect(0, 0, 612, 792));
    doc.addLayerWith("Layer", {});  // layer 1 only
    ASSERT_TRUE(doc.pasteFromPasteboard(general()));
    EXPECT_EQ(doc.glist().front()->layerNumber(), 0);
    ASSERT_TRUE(doc.pasteAll());
    EXPECT_EQ(doc.glist().front()->layerNumber(), 0);
    doc.addLayerWith("Layer", {});  // now layer 2 exists
    ASSERT_TRUE(doc.pasteAll());
    // The pasteboard was not written again: its data still names layer 2. The number is checked
    // against the receiving canvas at each paste, so the same data lands in layer 2 once that
    // layer exists.
    EXPECT_EQ(doc.glist().front()->layerNumber(), 2);
}

// PostScript and TIFF are made only when asked, also after the copying canvas is gone.
TEST(Paste, LazyRenderingsOutliveTheCanvas) {
    // The renderer hooks are shared by all canvases, so both are saved here and put back at the
    // end of the test for the tests that need the real ones.
    const GraphicView::ListRenderer ps = GraphicView::psRendererHook(), tiff = GraphicView::tiffRendererHook();
    GraphicView::tiffRendererHook() = nullptr;
    int calls = 0;
    float width = 0;
    GraphicView::psRendererHook() = [&](GraphicView& v, const GraphicList& list) {
        ++calls;
        width = v.bounds().size.width;
        std::string s = "%!PS " + std::to_string(list.size());
        return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(s.begin(), s.end()));
    };
    {
        Page p;
        auto a = box(100, 400, 20, 10), b = box(300, 10, 50, 10);
        p.view.insertGraphic(a.get());
        p.view.insertGraphic(b.get());
        p.view.selectAll();
        p.view.copy();
        // The copy itself has not rendered anything; the call comes only when a reader asks for
        // the type.
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(general()->stringForType(kit::PostScriptPboardType), "%!PS 2");
    // The right-hand box runs from x = 300 to 300 + 50 = 350, so a canvas narrower than 350 would
    // cut it off.
    EXPECT_GE(width, 350);  // the scrap canvas reaches the far corner of the graphics
    EXPECT_LT(width, 792);
    EXPECT_FALSE(general()->dataForType(kit::TIFFPboardType));  // no TIFF renderer here
    // Checked before the file conversion below, which runs the renderer again.
    EXPECT_EQ(calls, 1);

    // The same from a graphics-list file, onto a pasteboard that declares PostScript.
    Page p;
    auto a = box(0, 0);
    p.view.insertGraphic(a.get());
    const std::string path = PELLUM_BINARY_DIR "/pasteboard-test.list";
    ASSERT_TRUE(GraphicView::writePellumListToFileForView(p.view.glist(), path, &p.view));
    kit::Pasteboard* pb = kit::Pasteboard::named("convert");
    pb->declareTypesOwner({kit::PostScriptPboardType}, nullptr);
    EXPECT_TRUE(GraphicView::convertFileToPasteboard(path, *pb));
    EXPECT_EQ(pb->stringForType(kit::PostScriptPboardType), "%!PS 1");
    EXPECT_FALSE(GraphicView::convertFileToPasteboard(path + ".missing", *pb));
    GraphicView::psRendererHook() = ps;
    GraphicView::tiffRendererHook() = tiff;
}

// Copied graphics become real PostScript and TIFF for other programs, after the copying
// canvas is gone; a foreign TIFF pastes as an image.
TEST(Paste, PostScriptTIFFAndForeignPictures) {
    {
        Page p;
        copyOneAt(p.view, 100, 400);
    }
    std::optional<std::string> ps = general()->stringForType(kit::PostScriptPboardType);
    ASSERT_TRUE(ps);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(ps->rfind("%!PS", 0), 0u);
    EXPECT_NE(ps->find("%%BoundingBox"), std::string::npos);
    std::optional<kit::Bytes> tiff = general()->dataForType(kit::TIFFPboardType);
    ASSERT_TRUE(tiff);
    ASSERT_GT(tiff->size(), 8u);
    // A TIFF begins with its byte order, II for little-endian or MM for big-endian, and both are
    // valid. The size check above makes reading these bytes possible.
    EXPECT_TRUE(((*tiff)[0] == 'I' && (*tiff)[1] == 'I') || ((*tiff)[0] == 'M' && (*tiff)[1] == 'M'));

    kit::Bytes picture = kit::readFile(PELLUM_SOURCE_DIR "/../shared/corpus/tiff/rgb8-lzw.tif");
    kit::Pasteboard* pb = kit::Pasteboard::named("foreign-picture");
    pb->setForeignData({{kit::TIFFPboardType, picture}});
    Page p;
    p.view.pasteFromPasteboard(pb);
    ASSERT_EQ(p.view.glist().size(), 1u);
    EXPECT_TRUE(kit::cast<Image>(p.view.glist().front().get()));
    EXPECT_NEAR(p.view.glist().front()->bounds().size.width, 160, 1);

    // Damaged picture data pastes nothing.
    pb->setForeignData({{kit::TIFFPboardType, kit::Bytes{'I', 'I', 42, 0, 1, 2}}});
    // The six bytes have a correct little-endian TIFF start but end inside the 8-byte header, so
    // recognizing the type is not enough to paste an image.
    Page q;
    q.view.pasteFromPasteboard(pb);
    EXPECT_TRUE(q.view.glist().empty());
}

// Desktop programs get a PNG of the copy, and its text when it holds some.
TEST(Paste, CopyOffersPNGAndTheText) {
    {
        Page p;
        auto a = box(100, 400, 40, 20);
        auto t = kit::make<TextGraphic>();
        const std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Hello there}";
        t->initFromDataIn(&rtf, &p.view);
        t->moveTo({200, 300});
        t->activate();
        p.view.insertGraphic(a.get());
        p.view.insertGraphic(t.get());
        p.view.selectAll();
        p.view.copy();
    }
    const std::vector<std::string> types = general()->types();
    EXPECT_TRUE(IncludesType(types, kit::PNGPboardType));
    EXPECT_TRUE(IncludesType(types, kit::StringPboardType));
    std::optional<kit::Bytes> png = general()->dataForType(kit::PNGPboardType);
    ASSERT_TRUE(png);
    const QImage picture = QImage::fromData(png->data(), int(png->size()), "PNG");
    ASSERT_FALSE(picture.isNull());
    // The box starts at x = 100 and the text at x = 200. The box alone is only 40 points wide, so
    // a picture this wide must reach over to the text.
    EXPECT_GT(picture.width(), 100);  // both graphics, 100 points apart
    // The text must start with these words, but more may follow. If there is no text, the search
    // in "" gives npos, which is not 0, and the check fails too.
    EXPECT_EQ(general()->stringForType(kit::StringPboardType).value_or("").find("Hello there"), 0u);
    // Without text there is no text to offer.
    Page q;
    copyOneAt(q.view, 10, 10);
    EXPECT_FALSE(IncludesType(general()->types(), kit::StringPboardType));
    EXPECT_TRUE(IncludesType(general()->types(), kit::PNGPboardType));
}

// The menu commands reach the document canvas through its view's actions.
TEST(Paste, MenuCommandsTravelTheResponderChain) {
    GraphicViewVellix doc(kit::Rect(0, 0, 612, 792));
    auto a = box(100, 400);
    doc.insertGraphic(a.get());
    selectOnly(doc, a.get());
    std::string title;
    int tag = 0;
    EXPECT_TRUE(doc.hostView()->tryToPerform("cut:", nullptr));
    EXPECT_TRUE(doc.glist().empty());
    EXPECT_TRUE(doc.validateCommand("paste:", title, tag));
    // The cut has emptied the canvas, so there is no page to copy, while paste is allowed because
    // the cut filled the pasteboard.
    EXPECT_FALSE(doc.validateCommand("copyAll:", title, tag));
    EXPECT_TRUE(doc.hostView()->tryToPerform("paste:", nullptr));
    ASSERT_EQ(doc.glist().size(), 1u);
    EXPECT_EQ(originOf(doc.glist().front()), (kit::Point{100, 400}));
    EXPECT_TRUE(doc.hostView()->tryToPerform("copyAll:", nullptr));
    general()->setForeignData({{kit::ColorPboardType, bytes("1 0 0")}});
    // Colour is a type the canvas has no paste for (ForeignPasteType gives "" for it), so the menu
    // item goes off although the pasteboard is not empty.
    EXPECT_FALSE(doc.validateCommand("paste:", title, tag));
}

// A link manager that only keeps whether its outlines show.
struct OutlineManager : LinkManager {
    bool visible = false;
    kit::Ref<DataLink> destinationLinkWithSelection(const DataLinkSelection&) override { return nullptr; }
    kit::Ref<DataLink> addLinkPreviouslyAt(const DataLinkSelection&, kit::Object*, const DataLinkSelection&) override {
        return nullptr;
    }
    void addLink(DataLink*, const DataLinkSelection&) override {}
    bool areLinkOutlinesVisible() const override { return visible; }
    void setLinkOutlinesVisible(bool flag) override { visible = flag; }
};

struct LinkedPage : GraphicView {
    // Not owned. Null stands for a page without link support; the test sets it halfway through to
    // compare both states.
    OutlineManager* manager = nullptr;
    LinkManager* linkManager() override { return manager; }
};

TEST(Paste, LinkItemsNeedTheLinkTypeAndALinkManager) {
    LinkedPage v;
    std::string title;
    // Starts at a value that is neither of the two tags expected below, so a tag that was never
    // set would be noticed.
    int tag = -1;
    struct Case {
        const char* what;
        std::map<std::string, kit::Pasteboard::Bytes> offer;
        bool paste, link;
    };
    // The manager is still null while these cases run, so the results come from the offered types
    // alone. The link items need the link type together with something that can be pasted: a link
    // alone enables none of the three.
    const Case cases[] = {
        {"text", {{kit::StringPboardType, bytes("a")}}, true, false},
        {"text and link", {{kit::StringPboardType, bytes("a")}, {DataLinkPboardType, bytes("1")}}, true, true},
        {"link alone", {{DataLinkPboardType, bytes("1")}}, false, false},
        {"a colour", {{kit::ColorPboardType, bytes("1 0 0")}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        general()->setForeignData(c.offer);
        EXPECT_EQ(v.validateCommand("paste:", title, tag), c.paste);
        EXPECT_EQ(v.validateCommand("pasteAndLink:", title, tag), c.link);
        EXPECT_EQ(v.validateCommand("link:", title, tag), c.link);
    }

    EXPECT_FALSE(v.validateCommand("showLinks:", title, tag));
    v.showLinks(1);  // no manager: nothing to tell
    OutlineManager manager;
    v.manager = &manager;
    EXPECT_TRUE(v.validateCommand("showLinks:", title, tag));
    EXPECT_EQ(title, "Show Links");
    // Title and tag describe what the command will do next, not the present state: 1 shows the
    // outlines, 0 hides them. The tag goes straight into showLinks.
    EXPECT_EQ(tag, 1);
    v.showLinks(tag);
    EXPECT_TRUE(manager.visible);
    // The title and tag change only when the command is validated again, so this has to come after
    // showLinks.
    v.validateCommand("showLinks:", title, tag);
    EXPECT_EQ(title, "Hide Links");
    EXPECT_EQ(tag, 0);
    v.showLinks(tag);
    EXPECT_FALSE(manager.visible);
}

TEST(Paste, NothingSelectedCopiesNothing) {
    Page p;
    general()->setForeignData({{kit::StringPboardType, bytes("kept")}});
    // Read after setForeignData, which changes the pasteboard itself. An equal count afterwards
    // shows that copy and cut with no selection left the other program's text in place.
    int count = general()->changeCount();
    p.view.copy();
    p.view.cut();
    EXPECT_EQ(general()->changeCount(), count);
    EXPECT_EQ(p.view.copyToPasteboard(general()), nullptr);
    EXPECT_FALSE(p.view.copySelection());
}

}  // namespace
}  // namespace pellum
