// Pictures on the way out and in: a lone picture hands out its own TIFF, graphics learn
// the cache depth, and a linked file becomes its contents, its icon or a link button.
#include <gtest/gtest.h>

#include <functional>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/CanvasServices.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "paths/MBezier.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Task.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/PainterContext.h"

#include <QImage>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <cstdio>

namespace pellum {
namespace {

// The compiler joins the macro with the literal that follows, so PELLUM_SOURCE_DIR has to be a
// quoted string.
const std::string picture = PELLUM_SOURCE_DIR "/../shared/corpus/tiff/rgb8-lzw.tif";

kit::Ref<Graphic> box(float x) {
    auto g = kit::make<Rectangle>();
    g->setBounds({x, 10, 20, 20});
    g->activate();
    return g;
}

// Data that does not decode gives a zero size, so a comparison with a real size fails instead of
// reading a null bitmap.
kit::Size tiffSize(const kit::Bytes& data) {
    std::string why;
    kit::Ref<kit::Bitmap> b = kit::BitmapImageRep::decodeTIFF(data, &why);
    return b ? kit::Size{float(b->pixelsWide()), float(b->pixelsHigh())} : kit::Size{};
}

// Gives each test a fresh page with its change manager and an image loaded from the corpus file.
// The image is not on the page yet; a test that wants it there places it.
struct PictureOutput : testing::Test {
    ChangeManager manager;
    kit::Ref<GraphicViewTamberDesign> page;
    kit::Ref<Image> image;
    void SetUp() override {
        DefaultsTB::sharedInstance();
        page = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        page->setChangeManager(&manager);
        image = kit::make<Image>();
        std::string why;
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the image
        // without checking it again.
        ASSERT_TRUE(image->initWithFile(picture, &why)) << why;
    }
    // User defaults outlast a test, and TearDown runs after a failed one too, so the alpha wish
    // does not leak into later tests.
    void TearDown() override { kit::UserDefaults::standardUserDefaults().removeObjectForKey("TIFFHasAlpha"); }
};

TEST_F(PictureOutput, APictureAtItsNaturalSizeWithTheWantedAlphaHandsOutItsOwnTIFF) {
    const kit::Size natural = image->originalSize();
    // The wanted alpha is taken from the file's own, so the rows hold whether or not the picture
    // has an alpha channel. The second and third rows each break one of the two conditions.
    const bool alpha = image->image()->bestRepresentation()->hasAlpha();
    struct Case {
        const char* what;
        kit::Size size;
        bool wantAlpha;
        bool emits;
    } cases[] = {
        {"natural size", natural, alpha, true},
        {"resized", {natural.width + 1, natural.height}, alpha, false},
        {"other alpha", natural, !alpha, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image->sizeTo(c.size);
        kit::UserDefaults::standardUserDefaults().setObjectForKey(c.wantAlpha, "TIFFHasAlpha");
        EXPECT_EQ(image->canEmitTIFF(), c.emits);
    }
    // The last row left the opposite alpha wanted, so both conditions are restored before the data
    // is asked for.
    image->sizeTo(natural);
    kit::UserDefaults::standardUserDefaults().setObjectForKey(alpha, "TIFFHasAlpha");
    const kit::Bytes own = image->dataForTIFF();
    EXPECT_EQ(tiffSize(own), natural);
    // The page of that one picture answers the picture's own data.
    page->placeGraphicAt(image.get(), {300, 400});
    // The bytes are compared, not just the size, which tells the picture's own data from a fresh
    // rendering of the page.
    EXPECT_EQ(page->dataForTIFF(), own);
}

// The box of the pixels that are not white or clear, in page points (y up).
kit::Rect inkOnPage(GraphicViewTamberDesign* page) {
    const kit::Rect b = page->bounds();
    QImage img(int(b.size.width), int(b.size.height), QImage::Format_RGB32);
    img.fill(Qt::white);
    kit::PainterContext ctx(&img);
    page->drawPageInto(&ctx, b, false);
    ctx.end();
    // The box starts inside out, so the first ink pixel sets all four sides. An x1 still at -1
    // afterwards means that no ink was found.
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 250) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0) return {};
    // Rows count down from the top and both ends are inclusive, hence the + 1. On a page 792 high,
    // ink in rows 482 to 491 gives y = 300 and a height of 10.
    return {float(x0), b.size.height - float(y1 + 1), float(x1 - x0 + 1), float(y1 - y0 + 1)};
}

// Reads the first bounding box comment of the file and turns its two corners into an origin and a
// size. A missing comment, or one without four numbers, gives an empty rectangle.
kit::Rect boundingBoxOf(const kit::Bytes& eps) {
    const std::string text(eps.begin(), eps.end());
    const auto at = text.find("%%BoundingBox:");
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (at == std::string::npos || std::sscanf(text.c_str() + at, "%%%%BoundingBox: %f %f %f %f", &x0, &y0, &x1, &y1) != 4)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// EPS and TIFF of a page hold all the ink of turned graphics, and a curve's handles add
// nothing to the box.
TEST_F(PictureOutput, TurnedGraphicsKeepTheirInkAndHandlesAddNothing) {
    auto turnedBox = [] {
        auto g = kit::make<Rectangle>();
        g->setBounds({200, 300, 120, 40});
        g->setFill(1);
        // Turned by 30 degrees, the 120 by 40 box covers about 124 by 95 points, so an output box
        // taken from the unturned bounds would cut off ink.
        g->setRotation(30);
        return kit::Ref<Graphic>(g.get());
    };
    // Reuses the fixture's image, which is why this maker alone captures this.
    auto turnedPicture = [this] {
        image->setBounds({200, 300, 160, 120});
        image->setRotation(20);
        return kit::Ref<Graphic>(image.get());
    };
    auto curveWithFarHandles = [] {
        auto g = Graphic::newGraphic<MBezier>();
        // The anchors' handles reach 80 points above and below the curve.
        const float f[12] = {0, 80, 0, 0, 100, 0, 100, -80, 200, 0, 300, 80};
        // The anchors are (0, 0) and (200, 0), and the curve between them dips about 36 points.
        // With the handles the values span 300 by 160, so a box that counted them would be far
        // beyond the margin allowed below.
        g->setTranslation({150, 400});
        g->setLengthPointsOps(1, f, nullptr);
        g->updateAllRects();
        return kit::Ref<Graphic>(g.get());
    };
    struct Case {
        const char* what;
        std::function<kit::Ref<Graphic>()> make;
    } cases[] = {
        {"turned box", turnedBox},
        {"turned picture", turnedPicture},
        {"curve with far handles", curveWithFarHandles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new canvas for each row, so that the output holds one graphic and its box can be
        // compared with that graphic's ink.
        auto canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        canvas->setChangeManager(&manager);
        kit::Ref<Graphic> g = c.make();
        g->activate();
        // Deselected, so that knobs do not count as ink.
        g->deselect();
        canvas->insertGraphic(g.get());
        const kit::Rect ink = inkOnPage(canvas.get());
        // An empty ink box would let the lower limits below pass without showing anything.
        ASSERT_GT(ink.size.width, 0);
        const kit::Rect box = boundingBoxOf(canvas->dataForPS());
        // One point of slack on each side allows for ink measured in whole pixels.
        EXPECT_LE(box.minX(), ink.minX() + 1);
        EXPECT_LE(box.minY(), ink.minY() + 1);
        EXPECT_GE(box.maxX(), ink.maxX() - 1);
        EXPECT_GE(box.maxY(), ink.maxY() - 1);
        // Only a knob's margin around the ink.
        EXPECT_LT(box.size.width, ink.size.width + 24) << box.size.width << " for ink " << ink.size.width;
        EXPECT_LT(box.size.height, ink.size.height + 24) << box.size.height << " for ink " << ink.size.height;
        // A TIFF tells its size but not its place on the page, so only width and height are
        // compared, at one pixel to a point.
        const kit::Size tiff = tiffSize(canvas->dataForTIFF());
        EXPECT_GE(tiff.width, ink.size.width - 1);
        EXPECT_GE(tiff.height, ink.size.height - 1);
        EXPECT_LT(tiff.width, ink.size.width + 24);
        EXPECT_LT(tiff.height, ink.size.height + 24);
    }
}

// An EPS of a page that holds an EPS picture is one page: the picture's own showpage and
// its embedded-graphics block stay inside it.
TEST_F(PictureOutput, AnEPSPictureInAnEPSLeavesOnePage) {
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n%%EndComments\n"
                            "0 0 1 setrgbcolor 0 0 100 50 rectfill showpage\n";
    // This local hides the path constant of the same name for the rest of the test.
    auto picture = kit::make<Image>();
    std::string why;
    ASSERT_TRUE(picture->initWithData(kit::Bytes(eps.begin(), eps.end()), &why)) << why;
    picture->setBounds({100, 100, 200, 100});
    picture->activate();
    picture->deselect();
    page->insertGraphic(picture.get());
    // With a second graphic the page is no longer a lone picture, so its output has to wrap the
    // EPS and cannot be the picture's own data.
    page->insertGraphic(box(20).get());
    const kit::Bytes out = page->dataForPS();
    QTemporaryDir dir;
    const std::string path = dir.filePath("page.eps").toStdString();
    kit::writeFileAtomically(path, out);
    // Ghostscript's bbox device draws nothing and reports a bounding box for each page it is
    // given, so counting boxes counts pages.
    kit::Task gs(QStandardPaths::findExecutable("gs").toStdString(),
                 {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=bbox", path});
    ASSERT_TRUE(gs.run(60000)) << gs.error();
    // The bbox device writes to standard error; both streams are joined so that the count does not
    // depend on it.
    const std::string boxes = gs.standardError() + gs.standardOutput();
    int pages = 0;
    // The high-resolution lines begin with %%HiRes and do not match, so a page counts once.
    for (auto at = boxes.find("%%BoundingBox"); at != std::string::npos; at = boxes.find("%%BoundingBox", at + 1)) ++pages;
    EXPECT_EQ(pages, 1) << boxes;
}

TEST_F(PictureOutput, TheCacheDepthReachesEveryGraphicThatTakesIt) {
    // Records the depth it is told and accepts it. The field is mutable because the method it
    // overrides is const.
    struct DepthTaker : Rectangle {
        mutable int depth = 0;
        bool useCacheWithDepth(int d) const override { return depth = d, true; }
    };
    auto alone = kit::make<DepthTaker>(), member = kit::make<DepthTaker>();
    for (auto* g : {alone.get(), member.get()}) {
        g->setBounds({10, 10, 20, 20});
        g->activate();
    }
    auto group = kit::make<Group>();
    // One depth taker sits inside a group, so the page's call has to reach the members as well as
    // the graphics in its own list.
    group->initListBounds({kit::Ref<Graphic>(member.get()), kit::Ref<Graphic>(box(60))}, {10, 10, 100, 30});
    page->mutableGlist().push_back(kit::Ref<Graphic>(alone.get()));
    page->mutableGlist().push_back(kit::Ref<Graphic>(group.get()));
    page->mutableGlist().push_back(kit::Ref<Graphic>(image.get()));
    page->setDepthOfCacheTo(nullptr, 12);
    EXPECT_EQ(alone->depth, 12);
    EXPECT_EQ(member->depth, 12);
    // The image declines a depth. Being on the page, it shows that a refusal does not keep the
    // depth from the others.
    EXPECT_FALSE(image->useCacheWithDepth(12));
}

class Link : public DataLink {
public:
    std::string path;
    int disposition() const override { return 0; }
    void breakLink() override {}
    std::string sourceFilename() const override { return path; }
};

// Keeps the file names of links it is asked to add and answers as accepts says. Making a link with
// linkToFile records nothing; only addLinkAt does.
class Links : public LinkManager {
public:
    std::vector<std::string> linked;
    bool accepts = true;
    kit::Ref<DataLink> destinationLinkWithSelection(const DataLinkSelection&) override { return nullptr; }
    kit::Ref<DataLink> addLinkPreviouslyAt(const DataLinkSelection&, kit::Object*, const DataLinkSelection&) override {
        return nullptr;
    }
    void addLink(DataLink*, const DataLinkSelection&) override {}
    kit::Ref<DataLink> linkToFile(const std::string& path) override {
        auto l = kit::make<Link>();
        l->path = path;
        return l;
    }
    bool addLinkAt(DataLink* l, const DataLinkSelection&) override {
        // Noted before the answer, so a refused link appears in the list too.
        linked.push_back(l->sourceFilename());
        return accepts;
    }
};

// A page whose link manager is the recorder above, or null when hasManager is off, as on a page
// without linking.
class LinkingPage : public GraphicViewTamberDesign {
public:
    using GraphicViewTamberDesign::GraphicViewTamberDesign;
    Links links;
    bool hasManager = true;
    LinkManager* linkManager() override { return hasManager ? &links : nullptr; }
};

TEST(LinkedImport, TheAnswerChoosesContentsIconOrLinkButtonAndTheFileIsLinked) {
    DefaultsTB::sharedInstance();
    struct Case {
        int answer;
        bool placed;
        const char* shows;
    } cases[] = {
        {kit::AlertDefaultReturn, true, "contents"},
        {kit::AlertAlternateReturn, true, "icon"},
        {kit::AlertOtherReturn, true, "button"},
        {kit::AlertErrorReturn, false, "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        ChangeManager manager;
        auto page = kit::make<LinkingPage>(kit::Rect(0, 0, 612, 792));
        page->setChangeManager(&manager);
        std::vector<std::string> buttons;
        // The hook answers in place of a user and holds references to locals of this pass, so it
        // is cleared below before they go.
        kit::setAlertHook([&](const kit::AlertRequest& r) {
            buttons = {r.defaultButton, r.alternateButton, r.otherButton};
            return c.answer;
        });
        std::string why;
        EXPECT_EQ(page->loadFileExtensionDoLinkAt(picture, "tif", true, {300, 300}, &why), c.placed) << why;
        kit::setAlertHook(nullptr);
        // The order matters: the default, alternate and other answers stand for contents, icon and
        // link button.
        EXPECT_EQ(buttons, (std::vector<std::string>{"File Contents", "File Icon", "Link Button"}));
        // An error answer must leave neither a graphic nor a link behind, and the remaining checks
        // need a placed image.
        if (!c.placed) {
            EXPECT_TRUE(page->isEmpty());
            EXPECT_TRUE(page->links.linked.empty());
            continue;
        }
        ASSERT_EQ(page->glist().size(), 1u);
        auto* placed = dynamic_cast<Image*>(page->glist().front().get());
        ASSERT_TRUE(placed);
        ASSERT_TRUE(placed->link());
        EXPECT_EQ(placed->link()->sourceFilename(), picture);
        EXPECT_EQ(page->links.linked, std::vector<std::string>{picture});
        // The two flags are checked in every placed row, so contents must set neither, and icon
        // and button just their own.
        EXPECT_EQ(placed->amIcon(), std::string(c.shows) == "icon");
        EXPECT_EQ(placed->amLinkButton(), std::string(c.shows) == "button");
        EXPECT_TRUE(manager.isDirty());
    }
}

TEST(LinkedImport, WithoutAManagerOrWithARefusedLinkTheFileIsACopy) {
    DefaultsTB::sharedInstance();
    int asked = 0;
    kit::setAlertHook([&](const kit::AlertRequest&) { return ++asked, int(kit::AlertDefaultReturn); });
    for (bool hasManager : {false, true}) {
        SCOPED_TRACE(hasManager);
        ChangeManager manager;
        auto page = kit::make<LinkingPage>(kit::Rect(0, 0, 612, 792));
        page->setChangeManager(&manager);
        page->hasManager = hasManager;
        // The pass without a manager has nobody to ask for a link, and the other is refused. Both
        // must still place the picture, without a link.
        page->links.accepts = false;
        ASSERT_TRUE(page->loadFileExtensionDoLinkAt(picture, "tif", true, {300, 300}));
        ASSERT_EQ(page->glist().size(), 1u);
        EXPECT_FALSE(page->glist().front()->link());
        EXPECT_TRUE(dynamic_cast<Image*>(page->glist().front().get())->image());
    }
    kit::setAlertHook(nullptr);
    // The count runs over both passes: none for the page without a manager, one for the other.
    EXPECT_EQ(asked, 1);  // only the page with links asks how the link shows
}

}  // namespace
}  // namespace pellum
