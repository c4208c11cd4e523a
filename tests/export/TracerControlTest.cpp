// The AutoTrace panel on a real document: which picture it traces, the one "Autotrace"
// step and its exact undo and redo, Stop, the trace window's size limit, and the service.
#include <gtest/gtest.h>

#include <QImage>
#include <QSlider>
#include <QTimer>

#include "app/AppDelegatePellum.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "export/ExportStartup.h"
#include "export/TracerControl.h"
#include "model/DefaultsAccess.h"
#include "model/Image.h"
#include "model/TimeMonitor.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/FileAccess.h"
#include "platform/graphics/EPSImageRep.h"
#include "tests/app/DocumentWindowFixture.h"
#include "tests/export/Netpbm.h"

namespace pellum {
namespace {

// Black squares on white, the picture's pixel size as given.
std::string writePicture(const std::string& name, int w, int h, const std::vector<QRect>& squares) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    // QRect's right() and bottom() name the last pixels inside, so both loops run with <=.
    // QRect(5, 5, 20, 10) blackens x 5 to 24 and y 5 to 14, exactly 20 by 10 pixels.
    for (const QRect& r : squares)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) img.setPixel(x, y, qRgb(0, 0, 0));
    const std::string path = test::scratchFolder() + name;
    img.save(QString::fromStdString(path), "PNG");
    return path;
}

// Alerts and the open panel are answered by hooks that return at once, so traceTIFFIn runs to its
// end inside a test. The titles they were shown with collect in alerts and panels, in the order
// they came up.
struct Tracer : testing_support::DocumentWindowFixture {
    void SetUp() override {
        // Registered before the base SetUp and held in session until after the base TearDown, so
        // the export module outlives what the base fixture sets up.
        session = registerExport();
        DocumentWindowFixture::SetUp();
        control = TracerControl::instance();
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r.title);
            return kit::AlertDefaultReturn;
        });
        // An empty list of files stands for Cancel in the open panel.
        kit::setFilePanelHook([this](const kit::FilePanelRequest& r) {
            panels.push_back(r.title);
            return std::vector<std::string>{};
        });
    }
    void TearDown() override {
        // Both hooks capture this fixture, so they are emptied before it is destroyed; a later
        // alert or panel would otherwise call into a dead object.
        kit::setAlertHook({});
        kit::setFilePanelHook({});
        control->cancel();
        DocumentWindowFixture::TearDown();
        session = nullptr;
    }
    // The returned pointer is not counted: the local reference ends here and the canvas's list is
    // what keeps the picture alive. It goes in unselected, so each test chooses its own selection.
    Image* placeImage(const std::string& path, bool resized) {
        auto image = Graphic::newGraphic<Image>();
        std::string error;
        EXPECT_TRUE(image->initWithFile(path, &error)) << error;
        const kit::Size natural = image->originalSize();
        // Doubling the width alone is enough to take the picture off its natural size, which is
        // what makes the panel pass it over.
        image->setBounds({50, 60, natural.width * (resized ? 2 : 1), natural.height});
        image->deselect();
        canvas->insertGraphic(image.get());
        return image.get();
    }
    // Plain pointers, so comparing two of these lists checks that the very same objects stand in
    // the same order, not merely that the counts agree.
    std::vector<Graphic*> graphics() const {
        std::vector<Graphic*> out;
        for (const auto& g : canvas->glist()) out.push_back(g.get());
        return out;
    }

    kit::Ref<kit::Object> session;
    TracerControl* control = nullptr;
    std::vector<std::string> alerts, panels;
};

TEST_F(Tracer, TheSelectedPictureIsTracedAsOneStepUndoneAndRedoneExactly) {
    Image* picture = placeImage(writePicture("one.png", 40, 30, {QRect(5, 5, 20, 10)}), false);
    canvas->selectGraphic(picture);
    const std::vector<Graphic*> before = graphics();
    control->traceTIFFIn(doc.get());
    const std::vector<Graphic*> after = graphics();
    ASSERT_EQ(after.size(), before.size() + 1);  // the square's outline
    EXPECT_EQ(undoTitle(), "Undo Autotrace");
    EXPECT_EQ(canvas->selectedGraphics().size(), 1u);
    // A new graphic goes to the front of the list, so after.front() is the outline, and it must
    // have replaced the picture as the selection.
    EXPECT_EQ(canvas->selectedGraphics().front().get(), after.front());
    // The outline has the square's size.
    const kit::Rect outline = after.front()->bounds();
    // The tolerance is needed because a contour runs from pixel to pixel: 20 pixels from x 5 to x
    // 24 can measure 19.
    EXPECT_NEAR(outline.size.width, 20, 1.5);
    EXPECT_NEAR(outline.size.height, 10, 1.5);

    doc->undoChange();
    EXPECT_EQ(graphics(), before);
    doc->redoChange();
    // The pointers must match too, so redo has to put back the outline that undo took away and may
    // not trace the picture again.
    EXPECT_EQ(graphics(), after);
    EXPECT_EQ(after.front()->bounds(), outline);
    // The sliders' values are kept.
    EXPECT_EQ(TBGetDefaultIntValue("AutotraceMaxVariation"), control->maxAngleVariationSlider()->value());
}

TEST_F(Tracer, AResizedPictureIsPassedOverForTheTraceWindowsPicture) {
    Image* resized = placeImage(writePicture("one.png", 40, 30, {QRect(5, 5, 20, 10)}), true);
    canvas->selectGraphic(resized);
    // Nothing else to trace: the open panel is offered; Cancel traces nothing.
    const std::size_t count = canvas->glist().size();
    control->traceTIFFIn(doc.get());
    EXPECT_EQ(panels, (std::vector<std::string>{"Open Image to Trace..."}));
    EXPECT_EQ(canvas->glist().size(), count);
    // With a picture in the trace window, that one is traced: two squares, two paths.
    ASSERT_TRUE(control->showImageFile(writePicture("two.png", 60, 40, {QRect(5, 5, 10, 10), QRect(30, 20, 12, 8)})));
    control->traceTIFFIn(doc.get());
    // The resized picture is still selected, but it holds one square. Two new paths can therefore
    // come only from two.png in the trace window.
    EXPECT_EQ(canvas->glist().size(), count + 2);
    EXPECT_EQ(undoTitle(), "Undo Autotrace");
    // The window is no larger than its picture and scrollers.
    const kit::Size largest = control->maxWindowSize();
    // two.png is 60 wide, so the limit must lie from 60 up to, but not including, 100; the 40 in
    // between is the room left for scrollers.
    EXPECT_GE(largest.width, 60);
    EXPECT_LT(largest.width, 60 + 40);
    // The answer is an optional size, so it is asserted before it is read. Asking for 2000 by 2000
    // must give back exactly maxWindowSize().
    auto limited = control->windowWillResizeToSize(control->tiffWindow(), {2000, 2000});
    ASSERT_TRUE(limited);
    EXPECT_EQ(*limited, largest);
    EXPECT_LE(control->tiffWindow()->contentSize().width, largest.width);
}

TEST_F(Tracer, APictureWithoutABitmapIsABadImage) {
    // A picture whose PostScript Ghostscript refuses gives no bitmap.
    const std::string refused = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 60 40\n%%EndComments\nnosuchoperator\n";
    kit::Ref<kit::EPSImageRep> rep = kit::EPSImageRep::imageRepWithData(kit::Bytes(refused.begin(), refused.end()), nullptr);
    ASSERT_TRUE(rep);
    kit::Ref<kit::Image> empty = kit::make<kit::Image>(kit::Size(60, 40));
    empty->addRepresentation(rep);
    auto image = Graphic::newGraphic<Image>();
    ASSERT_TRUE(image->initWithImage(empty.get()));
    // The bounds are set to the natural size on purpose: a resized picture would be passed over,
    // and the trace would never reach the missing bitmap.
    image->setBounds({50, 60, image->originalSize().width, image->originalSize().height});
    canvas->insertGraphic(image.get());
    canvas->selectGraphic(image.get());
    // canBeTraced accepts this picture, so the failure has to be found later, inside traceTIFFIn,
    // and reported there.
    ASSERT_TRUE(canBeTraced(image.get()));
    const std::size_t count = canvas->glist().size();
    const std::string title = undoTitle();
    control->traceTIFFIn(doc.get());
    EXPECT_EQ(alerts, (std::vector<std::string>{"Bad Image"}));
    EXPECT_EQ(canvas->glist().size(), count);
    EXPECT_EQ(undoTitle(), title);
}

TEST_F(Tracer, StopInsertsNothingAndDamagedPicturesAreNamed) {
    Image* picture = placeImage(writePicture("one.png", 40, 30, {QRect(5, 5, 20, 10)}), false);
    canvas->selectGraphic(picture);
    const std::string title = undoTitle();
    const std::size_t count = canvas->glist().size();
    // Stop is pressed as soon as the progress panel gives the event loop a turn.
    QTimer::singleShot(0, [this] {
        // A zero timer fires only when the event loop runs, and traceTIFFIn runs on this same
        // thread, so the call comes from inside the trace. Without a progress monitor at that
        // moment there is nothing to stop.
        if (control->timeMonitor()) control->timeMonitor()->stop(nullptr);
    });
    control->traceTIFFIn(doc.get());
    EXPECT_EQ(canvas->glist().size(), count);
    EXPECT_EQ(undoTitle(), title);

    const std::string damaged = test::scratchFolder() + "damaged.png";
    kit::writeFileAtomically(damaged, kit::Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_FALSE(control->showImageFile(damaged));
    // The list covers the whole test, so exactly one entry also shows that the stopped trace above
    // raised no alert.
    ASSERT_EQ(alerts.size(), 1u);
}

// A service call runs the deferred launch first; here it has run before the document.
struct TracerService : Tracer {
    void SetUp() override {
        DefaultsTB::sharedInstance();
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        // The deferred launch below runs before Tracer::SetUp installs its recording hook, so
        // alerts need an answer already here. The later hook replaces this one.
        kit::setAlertHook([](const kit::AlertRequest&) { return kit::AlertDefaultReturn; });
        AppDelegatePellum::shared().servicesRequest();
        Tracer::SetUp();
    }
    void TearDown() override {
        Tracer::TearDown();
        DocumentTamberDesign::releaseAllDocuments();
    }
};

TEST_F(TracerService, TheServicePlacesAndTracesAsOneAutotraceStep) {
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Blackens x 6 to 19 and y 4 to 13, one area of 14 by 10 pixels, so the trace gives a single
    // outline.
    for (int y = 4; y < 14; ++y)
        for (int x = 6; x < 20; ++x) img.setPixel(x, y, qRgb(0, 0, 0));
    kit::Bytes tiff = kit::Bitmap(img).TIFFRepresentationUsingCompressionFactor(1, 0);
    kit::Pasteboard* pasteboard = kit::Pasteboard::named("TraceService");
    pasteboard->setForeignData({{kit::TIFFPboardType, tiff}});
    const std::size_t count = canvas->glist().size();
    AppVellix::shared()->autotraceUserDataError(*pasteboard, {}, nullptr);
    EXPECT_EQ(canvas->glist().size(), count + 2);  // the picture and its outline
    EXPECT_EQ(undoTitle(), "Undo Autotrace");
    // One undo has to remove both the placed picture and its outline, which brings the list back
    // to its first length.
    doc->undoChange();
    EXPECT_EQ(canvas->glist().size(), count);
}

}  // namespace
}  // namespace pellum
