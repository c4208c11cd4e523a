// The picture, date and page panes read the program's own graphics through their interfaces.
#include <gtest/gtest.h>

#include "canvas/GraphicViewTamberDesign.h"
#include "model/DateText.h"
#include "model/Image.h"

namespace pellum {
namespace {

// The picture is loaded as an Image but questioned through ImageAttributes. The asserts stop the
// test before a failed load, a failed cast or an empty description could be dereferenced.
TEST(RealGraphicsPanes, APictureDescribesItsBitmap) {
    kit::Ref<Image> image = kit::make<Image>();
    std::string error;
    ASSERT_TRUE(image->initWithFile(PELLUM_SOURCE_DIR "/../shared/corpus/tiff/rgb8-lzw.tif", &error)) << error;
    auto* attributes = dynamic_cast<ImageAttributes*>(image.get());
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->imageSize(), (kit::Size{160, 120}));
    EXPECT_FALSE(attributes->linkSourceFilename());
    EXPECT_EQ(attributes->lastRepresentationClassName(), "BitmapImageRep");
    std::optional<BitmapDescription> bitmap = attributes->screenBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->colorSpaceName, "RGB");  // the words the pane shows
    // 160 pixels of three one-byte samples take 480 bytes. A row may be longer, for example with a
    // fourth sample, so only the lower limit is checked.
    EXPECT_GE(bitmap->bytesPerRow, 160 * 3);
    EXPECT_EQ(bitmap->samplesPerPixel, bitmap->hasAlpha ? 4 : 3);
}

// Values are set through the pane's interface and read back from the date object itself, which
// shows that both reach the same state.
TEST(RealGraphicsPanes, DateTextsAndPagesAnswerTheirPanes) {
    kit::Ref<DateText> date = Graphic::newGraphic<DateText>();
    auto* attributes = dynamic_cast<DateTextAttributes*>(date.get());
    ASSERT_TRUE(attributes);
    attributes->setDateFormat(3);
    EXPECT_EQ(date->dateFormatTag(), 3);
    attributes->setAlwaysUpdate(true);
    EXPECT_TRUE(date->alwaysUpdate());

    kit::Ref<GraphicViewTamberDesign> page = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
    auto* host = dynamic_cast<BackgroundImageHost*>(page.get());
    ASSERT_TRUE(host);
    // A page built from nothing but its rectangle has no background picture, and the host answers
    // null for that.
    EXPECT_EQ(host->backgroundImage(), nullptr);
}

}  // namespace
}  // namespace pellum
