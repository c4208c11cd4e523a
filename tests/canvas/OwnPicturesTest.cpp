// The program's own graphics read as pictures: "pellumImage" files and graphics-list data
// become EPS pictures of their drawing, made without the clipboard.
#include <gtest/gtest.h>

#include <QBuffer>
#include <filesystem>
#include <fstream>

#include "canvas/GraphicView.h"
#include "model/CanvasServices.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "platform/graphics/EPSImageRep.h"

namespace pellum {
namespace {

// The rectangle covers x 10 to 70 and y 10 to 50. It is filled so that its middle, the point
// checked later, carries the colour and not just the outline.
kit::Bytes listData() {
    auto r = Graphic::newGraphic<Rectangle>();
    r->setBounds({10, 10, 60, 40});
    r->setFill(1);
    r->changeColor(kit::Color::red().get());
    r->deselect();
    kit::Bytes data;
    EXPECT_TRUE(GraphicView::writePellumListToDataForView({r}, data, nullptr));
    return data;
}

// Red in the middle of the rectangle's place in the picture, drawn by Ghostscript.
void expectRedRectangle(Image& image) {
    // A failed ASSERT leaves this helper only, not the test that called it, which is also why the
    // helper returns nothing.
    ASSERT_TRUE(image.image());
    auto* eps = kit::cast<kit::EPSImageRep>(image.image()->bestRepresentation());
    ASSERT_TRUE(eps);
    EXPECT_EQ(image.title(), "EPS Image");
    const kit::Rect box = eps->boundingBox();
    EXPECT_LE(box.minX(), 10);
    EXPECT_GE(box.maxX(), 70);
    // One pixel for each point, so distances in the picture can be used directly as pixel offsets.
    kit::Ref<kit::Bitmap> b = eps->renderAt(int(box.size.width), int(box.size.height), false);
    ASSERT_TRUE(b) << eps->lastError();
    // The rectangle's centre is (40, 30). Page y grows upwards and pixel rows grow downwards, so y
    // is measured from the top of the box. For a box of exactly 10 to 70 by 10 to 50 this gives
    // pixel (30, 20).
    const int x = int(40 - box.minX()), y = int(box.maxY() - 30);
    EXPECT_EQ(QColor(b->image().pixel(x, y)), QColor(Qt::red));
}

TEST(OwnPictures, AnImageFileOfTheProgram) {
    const std::string path = ::testing::TempDir() + "own-picture.pellumImage";
    const kit::Bytes data = listData();
    // The stream is a temporary, closed at the end of the statement, so the whole file is written
    // before it is read back.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    kit::Ref<Image> image = kit::make<Image>();
    std::string error;
    ASSERT_TRUE(image->initWithFile(path, &error)) << error;
    expectRedRectangle(*image);
    // A damaged one: a reason, no picture.
    std::ofstream(path, std::ios::binary) << "not an archive";
    // A fresh image, so that nothing from the successful reading can hide the failure. The file at
    // the same path has just been overwritten.
    kit::Ref<Image> damaged = kit::make<Image>();
    EXPECT_FALSE(damaged->initWithFile(path, &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove(path);
}

// The same bytes as in the file test, now recognised by their pasteboard type instead of a file
// name.
TEST(OwnPictures, GraphicsListDataFromThePasteboard) {
    kit::Ref<Image> image = kit::make<Image>();
    std::string error;
    ASSERT_TRUE(image->initWithPasteboardData(CanvasServices::shared().VellixPBType(), listData(), &error)) << error;
    expectRedRectangle(*image);
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

TEST(PlacedFromData, ListsAndPictures) {
    GraphicView view(kit::Rect(0, 0, 612, 792));
    auto a = Graphic::newGraphic<Rectangle>(), b = Graphic::newGraphic<Rectangle>();
    a->setBounds({10, 10, 20, 20});
    b->setBounds({50, 50, 20, 20});
    // Two graphics arrive as one: they are wrapped in a group, so the page's list grows by a
    // single entry.
    view.readNewImageList({a, b});
    ASSERT_EQ(view.glist().size(), 1u);
    auto* group = kit::cast<Group>(view.glist().front());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->components().size(), 2u);
    EXPECT_TRUE(kit::cast<Group>(GraphicView::graphicFromList({a, b})));
    // Picture data at twice the size: the picture follows the zoom.
    view.setZoom(2);
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    std::string error;
    ASSERT_TRUE(view.loadImageFromDataAtAllowAlpha(kit::Bytes(png.begin(), png.end()), {100, 100}, true, &error)) << error;
    // The newly placed picture is at the front of the list, ahead of the group from before.
    auto* image = kit::cast<Image>(view.glist().front());
    ASSERT_TRUE(image);
    // 30 by 20 pixels at zoom 2 give 60 by 40.
    EXPECT_EQ(image->image()->size(), (kit::Size{60, 40}));
    // Three bytes that form no picture are refused with false.
    EXPECT_FALSE(view.loadImageFromDataAtAllowAlpha(kit::Bytes{1, 2, 3}, {0, 0}, true, &error));
}

}  // namespace
}  // namespace pellum
