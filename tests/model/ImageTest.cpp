// Image graphics: placing pictures from files and data, their geometry (scale, rotation,
// skew, mirroring), renderings per zoom, EPS export, group hooks, archives by version and
// the old PostScript graphic.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "GraphicFakes.h"
#include "PageDrawing.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/PSGraphic.h"
#include "model/Rectangle.h"
#include "platform/foundation/String.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/EPSImageRep.h"
#include "platform/graphics/PSWriter.h"

#include <QPainter>
#include "tests/graphics/PictureCompare.h"

namespace pellum::testing {
namespace {

// The path climbs out of the source directory into a sibling folder. Nothing here checks that the
// file exists, so a missing corpus file shows up later as a failed read in the test that asked for
// it.
std::string corpus(const std::string& name) { return std::string(PELLUM_SOURCE_DIR) + "/../shared/corpus/" + name; }
// Copies the whole range, so zero and control bytes survive when a std::string is passed. A plain
// C string is measured up to its terminating zero, which is enough for the EPS text below.
kit::Bytes bytesOf(std::string_view s) { return kit::Bytes(s.begin(), s.end()); }

// The bounding box gives a natural size of 100 x 50. Red covers x from 0 to 50 and blue from 50 to
// 100, the same layout as bitmapImage(), so one set of expected colours can serve both kinds of
// picture.
const char* kEPS100x50 =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n%%EndComments\n"
    "1 0 0 setrgbcolor 0 0 50 50 rectfill 0 0 1 setrgbcolor 50 0 50 50 rectfill\n";

// A 100 x 50 bitmap picture: red left half, blue right half.
kit::Ref<Image> bitmapImage(int w = 100, int h = 50) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::blue);
    // With w = 100 the columns 0 to 49 turn red and 50 to 99 keep the blue fill. The division is
    // on integers, so an odd width would give the middle column to blue.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
    kit::Ref<kit::Image> picture = kit::make<kit::Image>();
    picture->addRepresentation(kit::make<kit::BitmapImageRep>(kit::make<kit::Bitmap>(img)));
    kit::Ref<Image> image = kit::make<Image>();
    // EXPECT is needed here because ASSERT cannot be used in a function that returns a value. A
    // failure is recorded and the test goes on with the image it gets.
    EXPECT_TRUE(image->initWithImage(picture.get()));
    // Selection changes what a point hits, as the knob test shows, so the helper hands out an
    // unselected image and a test that wants knobs selects it itself.
    image->deselect();
    return image;
}

// Goes in through raw data instead of a ready representation. The tests of dataForEPS() and of the
// archives rely on the picture still having its PostScript.
kit::Ref<Image> epsImage() {
    kit::Ref<Image> image = kit::make<Image>();
    std::string error;
    EXPECT_TRUE(image->initWithData(bytesOf(kEPS100x50), &error)) << error;
    image->deselect();
    return image;
}

// Width and height are in page units and the result is in pixels: 100 x 50 at zoom 4 gives a
// picture in which x = 360 can be read, which is page x = 90.
QImage drawn(Graphic& g, float zoom, int w, int h) { return drawnOnPage(g, zoom, w, h); }


class ImageTest : public ::testing::Test {
protected:
    ScopedFakeApp app;
    // Declared after the fake application, so it is built second and destroyed first. Keep this
    // order if the setting is to come and go while the application exists.
    ScopedDefaults precise{{"Extra_Precise", true}};
};

TEST_F(ImageTest, PicturesFromFilesAndData) {
    struct Case {
        std::string path;
        // A size of {0, 0} means that the natural size is not compared for this file; its bounds
        // must still equal whatever natural size was read.
        kit::Size size;
        const char* title;
    };
    const std::string png = ::testing::TempDir() + "picture.png";
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(QString::fromStdString(png), "PNG"));
    const Case cases[] = {
        {corpus("tiff/rgb8-lzw.tif"), {160, 120}, "TIFF Image"},
        {corpus("jpeg/progressive.jpg"), {160, 120}, "JPEG Image"},
        {corpus("gif/transparent.gif"), {160, 120}, "GIF Image"},
        {png, {40, 30}, "PNG Image"},
        {corpus("eps/gs-eps2write.eps"), {0, 0}, "EPS Image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        kit::Ref<Image> image = kit::make<Image>();
        std::string error;
        ASSERT_TRUE(image->initWithFile(c.path, &error)) << error;
        if (c.size.width > 0) EXPECT_EQ(image->originalSize(), c.size);
        // A freshly read picture is placed at its natural size, so the scale starts at 1 in both
        // directions.
        EXPECT_EQ(image->bounds().size, image->originalSize());
        EXPECT_EQ(image->title(), c.title);
        EXPECT_TRUE(Image::useOverSample);
    }
    // A PostScript file is read as EPS whatever its name.
    std::string ps = ::testing::TempDir() + "picture.ps";
    // The stream is a temporary that closes at the end of this statement. The text is therefore on
    // disk before initWithFile opens the same path.
    std::ofstream(ps) << kEPS100x50;
    kit::Ref<Image> fromPS = kit::make<Image>();
    std::string error;
    ASSERT_TRUE(fromPS->initWithFile(ps, &error)) << error;
    EXPECT_EQ(fromPS->originalSize(), (kit::Size{100, 50}));
}

TEST_F(ImageTest, PicturesThatCannotBeUsedAreRefusedWithAReason) {
    // The first case loops forever, so its refusal takes as long as the limit allows. The lowered
    // value keeps the test short.
    kit::EPSImageRep::setTimeLimit(1000);
    struct Case {
        const char* name;
        std::string data;
        // A piece of the expected message, searched for inside the error text, so the wording
        // around it may change without breaking the test.
        const char* why;
    };
    // The JPEG case passes its length explicitly: four bytes written as escapes plus the seven
    // letters of "garbage" make 11. The last escape ends where it should because g is not a
    // hexadecimal digit.
    const Case cases[] = {
        {"looping PostScript", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n{} loop\n", "was stopped"},
        {"file access", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n(/etc/passwd) (r) file\n", "invalidfileaccess"},
        {"damaged JPEG", std::string("\xFF\xD8\xFF\xE0garbage", 11), "JPEG"},
        {"not a picture", "hello", "not a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = ::testing::TempDir() + "bad-picture";
        // Binary mode keeps the bytes as given on platforms that translate line ends. The cases
        // share one path without an extension, and each write replaces the file before it, so the
        // name gives no hint of the contents.
        std::ofstream(path, std::ios::binary) << c.data;
        kit::Ref<Image> image = kit::make<Image>();
        std::string error;
        EXPECT_FALSE(image->initWithFile(path, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_FALSE(image->image());
    }
    // The limit is set on the class and would carry over into later tests. The loop above uses
    // EXPECT and not ASSERT, so a failed case still reaches this line.
    kit::EPSImageRep::setTimeLimit(15000);
    // A new picture that cannot be used leaves the graphic as it was.
    auto image = bitmapImage();
    const kit::Rect before = image->bounds();
    // An empty rectangle is how reinitFromFile reports failure; the test of file kinds below
    // checks for a non-empty one on success. The file given here is a text document.
    EXPECT_TRUE(image->reinitFromFile(corpus("rtf/styled.rtf")).isEmpty());
    EXPECT_EQ(image->bounds(), before);
    EXPECT_TRUE(image->image());
}

TEST_F(ImageTest, GeometryTable) {
    // Scale follows the size over the natural size; EPS data only at the natural size.
    auto eps = epsImage();
    EXPECT_TRUE(eps->canEmitEPS());
    ASSERT_TRUE(eps->dataForEPS());
    // The natural size is 100 x 50, so the horizontal scale becomes 200 / 100 = 2 and the vertical
    // one stays 50 / 50 = 1. One stretched direction is enough to stop the EPS data from being
    // emitted as it is.
    eps->setBounds({0, 0, 200, 50});
    EXPECT_FLOAT_EQ(eps->xscale(), 2);
    EXPECT_FLOAT_EQ(eps->yscale(), 1);
    EXPECT_FALSE(eps->canEmitEPS());
    EXPECT_FALSE(bitmapImage()->canEmitEPS());

    // Turned a quarter: the outer bounds stand up about the centre.
    auto turned = bitmapImage();
    // The frame is now {100, 100, 100, 50} with its centre at (150, 125). A quarter turn swaps the
    // sides to 50 x 100, and half of each taken off the centre gives the origin (125, 75).
    turned->moveTo({100, 100});
    turned->setRotation(90);
    expectRectNear(turned->bounds(), {125, 75, 50, 100});
    // Skew alone makes the image not upright.
    auto skewed = bitmapImage();
    skewed->changeUseSkew(true);
    // The angle is still zero here, yet the flag is set: it marks an image that is not upright for
    // either reason, so it cannot be read as "the angle differs from zero".
    EXPECT_TRUE(skewed->g2Flags() & G2Flags::rotationSet);
    float shear = 0.5f;
    // A shear of 0.5 over a height of 50 pushes one edge 25 sideways, so the outer width grows
    // from 100 to 125 while the height stays 50.
    skewed->changeXShear(&shear);
    EXPECT_NEAR(skewed->bounds().size.width, 125, 1e-3);
    EXPECT_NEAR(skewed->bounds().size.height, 50, 1e-3);

    // Link buttons and icons do not turn.
    auto button = kit::make<Image>();
    ASSERT_TRUE(button->initWithLinkButton());
    button->setRotation(30);
    EXPECT_EQ(button->rotation(), 0);
    EXPECT_TRUE(button->constrainByDefault());
    auto icon = kit::make<Image>();
    ASSERT_TRUE(icon->initFromIcon(kit::Image::imageNamed("NSLinkButton")));
    icon->setRotation(30);
    EXPECT_EQ(icon->rotation(), 0);

    // Back to upright at the natural size, same origin.
    auto messy = bitmapImage();
    // Doubles the natural size in both directions before the turn, skew and flips. The revert has
    // to undo the scale as well, and the origin it keeps is this one, set on the unturned frame.
    messy->setBounds({10, 20, 200, 100});
    messy->setRotation(30);
    messy->changeUseSkew(true);
    messy->changeXShear(&shear);
    messy->flipH();
    messy->flipV();
    messy->revertToDefaultMatrix();
    EXPECT_EQ(messy->rotation(), 0);
    // The three flags are tested as one mask, so a single one left set fails the check.
    EXPECT_FALSE(messy->g2Flags() & (G2Flags::rotationSet | G2Flags::flipH | G2Flags::flipV));
    EXPECT_FALSE(messy->useSkew());
    EXPECT_EQ(messy->bounds(), kit::Rect(10, 20, 100, 50));
}

TEST_F(ImageTest, KnobsOfATurnedImageLieOnItsScaledFrame) {
    auto image = bitmapImage();  // opaque, 100 x 50 at the origin
    image->select();
    image->setRotation(90);
    // The lower-left corner of the unturned frame, half a knob further out, turned a
    // quarter about the centre (50, 25): (75, -25) in the page.
    const float half = KNOB_WIDTH / 2;
    // The corner (0, 0) lies at (-50, -25) from the centre, which a quarter turn makes (25, -50),
    // hence (75, -25). The outward step (-half, -half) turns the same way into (half, -half).
    EXPECT_EQ(image->knobHit({75 + half, -25 - half}), KnobLowerLeft);
    EXPECT_EQ(image->knobHit({50, 25}), KnobInside);
    EXPECT_EQ(image->knobHit({200, 200}), KnobNone);
    image->deselect();
    // Without a selection there are no knobs to hit. The point lies half a knob outside the turned
    // bounds and still counts as inside, so the area that takes a hit is larger than the bounds.
    EXPECT_EQ(image->knobHit({75 + half, -25 - half}), KnobInside);
}

TEST_F(ImageTest, RenderingsFollowTheZoom) {
    ScopedDefaults fast{{"FastZoomAbove", 6.0f}};
    auto image = bitmapImage();
    // The zoom is given twice, to the fake application here and to the page drawing below. Keep
    // the two equal.
    app.app.zoomValue = 2;
    drawn(*image, 2, 100, 50);
    // The size of the picture object follows its rendering, 100 x 50 times 2, so it is not the
    // natural size. Code that wants the natural size has to ask originalSize().
    EXPECT_EQ(image->image()->size(), (kit::Size{200, 100}));
    float eight = 8, two = 2, one = 1;
    // The arguments are the new zoom and then the old one. 8 lies above the threshold of 6 set at
    // the top, and the picture is not cacheable there.
    image->zoomGraphicToFrom(&eight, &two);
    EXPECT_FALSE(image->isCacheable());
    image->zoomGraphicToFrom(&one, &eight);
    // Back at 1, below the threshold, the answer is still no, so a low zoom by itself does not
    // make the picture cacheable.
    EXPECT_FALSE(image->isCacheable());
}

// Zoomed past what the rendering limit allows at full resolution, an EPS picture still
// draws: at the finest resolution within the limit, scaled up.
TEST_F(ImageTest, AnEPSPastItsPixelLimitStillDraws) {
    const std::uint64_t pixels = kit::EPSImageRep::pixelLimit();
    // 5000 pixels are exactly 100 x 50, the picture at zoom 1. At zoom 4 it would need 400 x 200 =
    // 80000, sixteen times the limit.
    kit::EPSImageRep::setPixelLimit(5000);
    auto image = epsImage();
    app.app.zoomValue = 4;
    const QImage page = drawn(*image, 4, 100, 50);
    // Put back straight after the drawing, before the checks, because the limit belongs to the
    // class and would otherwise reach other tests.
    kit::EPSImageRep::setPixelLimit(pixels);
    EXPECT_EQ(QColor(page.pixel(40, 100)), QColor(Qt::red));
    EXPECT_EQ(QColor(page.pixel(360, 100)), QColor(Qt::blue));
}

// A bitmap picture whose rendering at the zoom would be past the side limit still draws,
// rendered within the limit and scaled up: both ends of a very wide one show.
TEST_F(ImageTest, ABitmapPastItsPixelLimitStillDraws) {
    auto image = bitmapImage();
    // At zoom 4 this frame would take 40000 x 40 pixels. The colours meet at x = 5000, far from
    // both of the strips that are looked at.
    image->setBounds({0, 0, 10000, 10});
    app.app.zoomValue = 4;
    const float one = 1, four = 4;
    image->zoomGraphicToFrom(&four, &one);
    // The left edges of two windows, each 100 page units wide: 0 to 100 and 9900 to 10000. At zoom
    // 4 such a window fills the 400 pixels of the part.
    for (auto [left, colour] : {std::pair{0.0f, QColor(Qt::red)}, std::pair{9900.0f, QColor(Qt::blue)}}) {
        QImage part(400, 40, QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::white);
        {
            kit::PainterContext ctx(&part, 4, true);
            kit::ScopedContext scope(&ctx);
            // Shifts the page so that the window starts at the left edge of the part. The pixel at
            // x = 200 then shows page x = left + 50.
            ctx.translate(-left, 0);
            image->draw(kit::Rect());
            ctx.end();
        }
        EXPECT_EQ(QColor(part.pixel(200, 20)), colour) << left;
    }
}

TEST_F(ImageTest, TurnedSkewedAndMirroredPicturesDrawWhereTheirBoundsSay) {
    struct Case {
        const char* name;
        std::function<void(Image&)> set;
        kit::Point red, blue;  // page points that show each half
    };
    const Case cases[] = {
        {"upright", [](Image&) {}, {25, 25}, {75, 25}},
        {"mirrored", [](Image& i) { i.flipH(); }, {75, 25}, {25, 25}},
        {"half turn", [](Image& i) { i.setRotation(180); }, {75, 25}, {25, 25}},
        {"quarter turn", [](Image& i) { i.setRotation(90); }, {50, 0}, {50, 50}},
    };
    for (bool eps : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (eps ? " EPS" : " bitmap"));
            auto image = eps ? epsImage() : bitmapImage();
            c.set(*image);
            // moveTo places the unturned frame, not the outer bounds. After a quarter turn the
            // centre stays at (50, 25) and the picture spans y from -25 to 75, so the page shows
            // its middle part with the colours meeting at y = 25.
            image->moveTo({0, 0});
            QImage img = drawn(*image, 1, 100, 50);
            // Page y grows upwards and pixel rows grow downwards, so y = 10 is read from row 39
            // and y = 40 from row 9. The clamp keeps y = 50 in row 0.
            auto colourAt = [&](kit::Point p) { return QColor(img.pixel(int(p.x) + (p.x >= 99 ? -1 : 0), 49 - std::clamp(int(p.y), 0, 49))); };
            // The name is a C string, so it is wrapped in a std::string to compare the text and
            // not the pointers.
            if (std::string(c.name) == "quarter turn") {
                EXPECT_EQ(colourAt({50, 10}), QColor(Qt::red));
                EXPECT_EQ(colourAt({50, 40}), QColor(Qt::blue));
            } else {
                EXPECT_EQ(colourAt(c.red), QColor(Qt::red));
                EXPECT_EQ(colourAt(c.blue), QColor(Qt::blue));
            }
        }
    }
}

// A page with an EPS picture and a bitmap picture, one of them turned: its PostScript,
// rendered by Ghostscript, looks like the page on the screen.
TEST_F(ImageTest, PrintedPicturesLookLikeTheScreen) {
    auto eps = epsImage();
    eps->moveTo({20, 100});
    // The turned picture is about 111.6 x 93.3 around (70, 125), so it reaches down to about y =
    // 78. It stays on the page and clear of the bitmap, which ends at y = 70.
    eps->setRotation(30);
    auto bitmap = bitmapImage();
    bitmap->moveTo({90, 20});
    // Draws into whichever context is current. Screen and PostScript thus come from the same two
    // calls, and a difference between them lies in the contexts or the rendering.
    auto page = [&] {
        eps->draw(kit::Rect());
        bitmap->draw(kit::Rect());
    };
    QImage screen(200, 200, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        kit::PainterContext ctx(&screen, 1, true);
        kit::ScopedContext scope(&ctx);
        page();
        ctx.end();
    }
    kit::PSWriter writer;
    // The bounding box equals the page, so the rendering at 200 x 200 below has one pixel for each
    // page unit and can be compared with the screen directly.
    writer.writeTrustedCode("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 200 200");
    {
        kit::ScopedContext scope(&writer);
        page();
    }
    const std::string ps = writer.takeText();
    std::string error;
    kit::Ref<kit::EPSImageRep> printed = kit::EPSImageRep::imageRepWithData(bytesOf(ps), &error);
    ASSERT_TRUE(printed) << error;
    kit::Ref<kit::Bitmap> gs = printed->renderAt(200, 200, false);
    ASSERT_TRUE(gs) << printed->lastError();
    // The rendering is laid over white because the screen picture starts from white too;
    // transparent parts would otherwise count as differences.
    QImage onWhite(200, 200, QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        QPainter p(&onWhite);
        p.drawImage(0, 0, gs->image());
    }
    // A mean is compared because two renderers smooth slanted edges differently, so equal pixels
    // cannot be expected.
    EXPECT_LT(kit::meanDifference(onWhite, screen), 4.0);
    if (HasFailure()) {
        onWhite.save(QString(PELLUM_BINARY_DIR) + "/printed-pictures-gs.png");
        screen.save(QString(PELLUM_BINARY_DIR) + "/printed-pictures-screen.png");
    }
}

TEST_F(ImageTest, InAGroupTheImageFollowsTheGroup) {
    auto image = bitmapImage();
    image->setRotation(10);
    auto other = Graphic::newGraphic<Rectangle>();
    other->setBounds({200, 200, 10, 10});
    kit::Ref<Group> group = kit::make<Group>();
    group->initListBounds({image, other}, kit::unionRect(image->bounds(), other->bounds()));
    group->setRotation(20);
    // The group's turn is added to the image's own: 10 + 20 = 30. Leaving the group below keeps
    // the sum and does not go back to 10.
    EXPECT_FLOAT_EQ(image->rotation(), 30);
    EXPECT_TRUE(image->isGrouped());
    Group::GraphicArray page;
    group->transferSubGraphicsToAt(page, 0);
    EXPECT_FLOAT_EQ(image->rotation(), 30);
    EXPECT_FALSE(image->isGrouped());
}

TEST_F(ImageTest, CopiesKeepThePictureAndTheSkew) {
    auto image = bitmapImage();
    image->changeUseSkew(true);
    float shear = 0.25f;
    image->changeXShear(&shear);
    kit::Ref<Graphic> copied = image->deepCopy();
    auto* copy = kit::cast<Image>(copied);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->useSkew());
    EXPECT_FLOAT_EQ(copy->xShear(), 0.25f);
    ASSERT_TRUE(copy->image());
    EXPECT_NE(copy->image(), image->image());
    // The copy's picture must report to the copy; a delegate still naming the original would send
    // its calls to the wrong graphic. The cast gives both sides the same pointer type, since a
    // base class may sit at another address within the object.
    EXPECT_EQ(copy->image()->delegate(), static_cast<kit::ImageDelegate*>(copy));
}

TEST_F(ImageTest, ArchivesOfEveryVersion) {
    auto image = epsImage();
    image->setBounds({10, 20, 150, 75});
    image->changeUseSkew(true);
    float shear = 0.5f;
    image->changeXShear(&shear);
    image->setRotation(15);
    struct Case {
        int version;
        // Says which skew settings survive an archive of that version. From 5 up both do, version
        // 4 keeps the switch but loses the amount, and 3 and below lose both. What is lost reads
        // back as off and 0.
        bool flags, shear, mightBeLinked;
    };
    const Case cases[] = {{420, true, true, true}, {300, true, true, false}, {299, true, true, false},
                          {5, true, true, false}, {4, true, false, false}, {3, false, false, false},
                          {2, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        kit::Archiver coder;
        // The version has to be overridden before encoding, because it decides what is written.
        // The rotation, the natural size and the PostScript are expected back from all the
        // versions listed.
        coder.overrideVersion("Image", c.version);
        coder.encodeRootObject(image.get());
        kit::Ref<kit::Object> object = kit::Unarchiver::unarchiveObjectWithData(coder.archiverData());
        auto* back = kit::cast<Image>(object);
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->image());
        EXPECT_EQ(back->originalSize(), (kit::Size{100, 50}));
        EXPECT_EQ(back->useSkew(), c.flags);
        EXPECT_FLOAT_EQ(back->xShear(), c.shear ? 0.5f : 0);
        EXPECT_FLOAT_EQ(back->rotation(), 15);
        ASSERT_TRUE(back->dataForEPS());
        EXPECT_EQ(*back->dataForEPS(), *image->dataForEPS());
    }
}

// The kind of file a picture came from outlives saving, copying and reading back, also
// through archives that do not carry it; a replaced picture brings its own kind.
TEST_F(ImageTest, APictureKeepsTheKindOfItsFile) {
    kit::Ref<Image> jpeg = kit::make<Image>();
    std::string error;
    ASSERT_TRUE(jpeg->initWithFile(corpus("jpeg/progressive.jpg"), &error)) << error;
    EXPECT_EQ(jpeg->graphicName(), "JPEG Image_" + std::to_string(jpeg->identifier()));
    auto readBack = [](const Graphic* g) {
        kit::Ref<kit::Object> object = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(g));
        // The cast result is wrapped in a new reference because the local one that holds the
        // object ends with the lambda.
        return kit::Ref<Image>(kit::cast<Image>(object.get()));
    };
    kit::Ref<Image> saved = readBack(jpeg.get());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title(), "JPEG Image");
    EXPECT_EQ(kit::cast<Image>(saved->deepCopy().get())->title(), "JPEG Image");
    // Saved before kinds were kept: named as before.
    kit::Ref<Image> older = kit::cast<Image>(jpeg->deepCopy().get());
    // Taking the key out of the copy's dictionary imitates an archive without a kind. After
    // reading, a bitmap picture with no kind falls back to the TIFF title.
    older->graphicDict()->removeObjectForKey("ImageFileKind");
    older = readBack(older.get());
    ASSERT_TRUE(older && older->image());
    EXPECT_EQ(older->title(), "TIFF Image");
    // A link update from a GIF names the picture anew; from PostScript the kind goes.
    EXPECT_FALSE(saved->reinitFromFile(corpus("gif/transparent.gif"), &error).isEmpty()) << error;
    EXPECT_EQ(saved->title(), "GIF Image");
    EXPECT_FALSE(saved->reinitFromFile(corpus("eps/gs-eps2write.eps"), &error).isEmpty()) << error;
    EXPECT_EQ(saved->title(), "EPS Image");
    // The kind is empty for PostScript although the title still says EPS, so the title cannot come
    // from the stored kind in this case.
    EXPECT_EQ(saved->fileKind(), "");
    // A kind a document cannot honestly hold is not shown.
    for (const char* bad : {"", "jpeg", "JPEG/../x", "VERYLONGKIND", "JP G"}) {
        SCOPED_TRACE(bad);
        // The values fail in different ways: empty, lower case, path characters, too long, a space
        // inside. They are put straight into the dictionary, and the check is made on the object
        // read back.
        jpeg->graphicDict()->setObjectForKey(kit::String::stringWithString(bad), "ImageFileKind");
        EXPECT_EQ(readBack(jpeg.get())->title(), "TIFF Image");
    }
}

TEST_F(ImageTest, DamagedArchivesAreRefused) {
    auto image = bitmapImage();
    // The cuts below fall at a quarter, at half and three bytes before the end, so even a nearly
    // complete archive has to be refused.
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(image.get());
    // Cut anywhere: an error, never a crash.
    for (std::size_t n : {data.size() / 4, data.size() / 2, data.size() - 3})
        EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(kit::Bytes(data.begin(), data.begin() + std::ptrdiff_t(n))),
                     kit::ArchiveError);
}

TEST_F(ImageTest, OldPostScriptGraphicsBecomeImages) {
    auto ps = kit::make<PSGraphic>();
    ps->init();
    ps->setBounds({5, 6, 100, 50});
    ps->setNewData(bytesOf(kEPS100x50));
    ps->deselect();
    // The lock has to pass through two steps, the archive and the replacement, before it is
    // checked on the new image.
    ps->lockGraphic();
    kit::Ref<kit::Object> object = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(ps.get()));
    auto* back = kit::cast<PSGraphic>(object);
    ASSERT_TRUE(back);
    kit::Ref<Graphic> replaced = back->replaceWithImage();
    auto* image = kit::cast<Image>(replaced);
    ASSERT_TRUE(image) << back->replacementError();
    EXPECT_EQ(image->bounds(), kit::Rect(5, 6, 100, 50));
    EXPECT_TRUE(image->isLocked());
    EXPECT_FALSE(image->isSelected());
}

// PostScript with no "%!" line that uses the procedure set draws with it; PostScript that
// makes no picture stays as a placeholder that keeps its bytes through an archive.
TEST_F(ImageTest, OldPostScriptNeedingTheProcedureSetDrawsAndOtherPostScriptStaysAPlaceholder) {
    // Sends the graphic through an archive first, so that replaceWithImage() is tested on an
    // object that was read back and not on one just built.
    auto fromArchive = [](const std::string& data) {
        auto ps = kit::make<PSGraphic>();
        ps->init();
        ps->setBounds({5, 6, 100, 50});
        ps->setNewData(bytesOf(data));
        ps->deselect();
        return kit::Ref<PSGraphic>(kit::cast<PSGraphic>(
            kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(ps.get()))));
    };
    kit::Ref<PSGraphic> ours = fromArchive("0 0 1 setrgbcolor 100 50 0 0 acsRect fill\n");
    ASSERT_TRUE(ours);
    kit::Ref<Graphic> replaced = ours->replaceWithImage();
    auto* image = kit::cast<Image>(replaced);
    ASSERT_TRUE(image) << ours->replacementError();
    EXPECT_EQ(image->bounds(), kit::Rect(5, 6, 100, 50));
    const QImage picture = drawn(*image, 1, 110, 60);
    EXPECT_EQ(picture.pixelColor(55, 30), QColor(Qt::blue));

    for (const std::string data : {std::string(), std::string("%!PS\n0 0 moveto undefinedname\n"), std::string("\x01\x02")}) {
        SCOPED_TRACE(data);
        kit::Ref<PSGraphic> bad = fromArchive(data);
        ASSERT_TRUE(bad);
        kit::Ref<Graphic> kept = bad->replaceWithImage();
        // When no picture can be made the same object comes back, so a caller may put the result
        // in place without asking which case it was; isPlaceholder() and replacementError() tell
        // them apart.
        EXPECT_EQ(kept.get(), bad.get());
        EXPECT_TRUE(bad->isPlaceholder());
        EXPECT_FALSE(bad->replacementError().empty());
        // Saved and read again, the PostScript is as it was.
        kit::Ref<PSGraphic> again(kit::cast<PSGraphic>(
            kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(bad.get()))));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->newData(), bytesOf(data));
        EXPECT_EQ(again->bounds(), kit::Rect(5, 6, 100, 50));
        // The placeholder shows where the picture would be.
        const QImage shown = drawn(*bad, 1, 110, 60);
        int ink = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) ink += qGray(shown.pixel(x, y)) < 200;
        // A one-pixel outline of the 100 x 50 frame covers 296 pixels, so the placeholder has to
        // show more than a bare thin frame.
        EXPECT_GT(ink, 300);
    }
}

}  // namespace
}  // namespace pellum::testing
