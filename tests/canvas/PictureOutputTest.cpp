// Pictures on the way out and in: a lone picture hands out its own TIFF, graphics learn
// the cache depth, and a linked file becomes its contents, its icon or a link button.
#include <gtest/gtest.h>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/CanvasServices.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapImageRep.h"

namespace pellum {
namespace {

const std::string picture = PELLUM_SOURCE_DIR "/../shared/corpus/tiff/rgb8-lzw.tif";

kit::Ref<Graphic> box(float x) {
    auto g = kit::make<Rectangle>();
    g->setBounds({x, 10, 20, 20});
    g->activate();
    return g;
}

kit::Size tiffSize(const kit::Bytes& data) {
    std::string why;
    kit::Ref<kit::Bitmap> b = kit::BitmapImageRep::decodeTIFF(data, &why);
    return b ? kit::Size{float(b->pixelsWide()), float(b->pixelsHigh())} : kit::Size{};
}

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
        ASSERT_TRUE(image->initWithFile(picture, &why)) << why;
    }
    void TearDown() override { kit::UserDefaults::standardUserDefaults().removeObjectForKey("TIFFHasAlpha"); }
};

TEST_F(PictureOutput, APictureAtItsNaturalSizeWithTheWantedAlphaHandsOutItsOwnTIFF) {
    const kit::Size natural = image->originalSize();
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
    image->sizeTo(natural);
    kit::UserDefaults::standardUserDefaults().setObjectForKey(alpha, "TIFFHasAlpha");
    const kit::Bytes own = image->dataForTIFF();
    EXPECT_EQ(tiffSize(own), natural);
    // The page of that one picture answers the picture's own data.
    page->placeGraphicAt(image.get(), {300, 400});
    EXPECT_EQ(page->dataForTIFF(), own);
}

TEST_F(PictureOutput, TheCacheDepthReachesEveryGraphicThatTakesIt) {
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
    group->initListBounds({kit::Ref<Graphic>(member.get()), kit::Ref<Graphic>(box(60))}, {10, 10, 100, 30});
    page->mutableGlist().push_back(kit::Ref<Graphic>(alone.get()));
    page->mutableGlist().push_back(kit::Ref<Graphic>(group.get()));
    page->mutableGlist().push_back(kit::Ref<Graphic>(image.get()));
    page->setDepthOfCacheTo(nullptr, 12);
    EXPECT_EQ(alone->depth, 12);
    EXPECT_EQ(member->depth, 12);
    EXPECT_FALSE(image->useCacheWithDepth(12));
}

class Link : public DataLink {
public:
    std::string path;
    int disposition() const override { return 0; }
    void breakLink() override {}
    std::string sourceFilename() const override { return path; }
};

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
        linked.push_back(l->sourceFilename());
        return accepts;
    }
};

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
        kit::setAlertHook([&](const kit::AlertRequest& r) {
            buttons = {r.defaultButton, r.alternateButton, r.otherButton};
            return c.answer;
        });
        std::string why;
        EXPECT_EQ(page->loadFileExtensionDoLinkAt(picture, "tif", true, {300, 300}, &why), c.placed) << why;
        kit::setAlertHook(nullptr);
        EXPECT_EQ(buttons, (std::vector<std::string>{"File Contents", "File Icon", "Link Button"}));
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
        page->links.accepts = false;
        ASSERT_TRUE(page->loadFileExtensionDoLinkAt(picture, "tif", true, {300, 300}));
        ASSERT_EQ(page->glist().size(), 1u);
        EXPECT_FALSE(page->glist().front()->link());
        EXPECT_TRUE(dynamic_cast<Image*>(page->glist().front().get())->image());
    }
    kit::setAlertHook(nullptr);
    EXPECT_EQ(asked, 1);  // only the page with links asks how the link shows
}

}  // namespace
}  // namespace pellum
