// The image panes: size, scale, the linked file shown only for linked pictures, and the
// bitmap's layout and compression.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "InspectorFixture.h"
#include "model/ImageAttributes.h"
#include "panels/ImageInspector.h"

namespace pellum {

// Tests the image panes with a probe graphic whose size, link, representation name and bitmap are
// plain fields that a test can set. The first test checks the compression names and codes alone,
// without a pane. The second gets its panes from the fixture's controller, asks for their view,
// loads the probe with takeValuesFromVXG() and reads the fields. After a change to the probe the
// values are taken again before anything is compared.
class ImageProbe : public Graphic, public ImageAttributes {
    KIT_CLASS(ImageProbe)
public:
    kit::Size imageSize() const override { return size; }
    std::optional<std::string> linkSourceFilename() const override { return link; }
    std::string lastRepresentationClassName() const override { return rep; }
    std::optional<BitmapDescription> screenBitmap() const override { return bitmap; }
    kit::Size size{120, 80};
    // Empty means that the picture is not linked, which hides the link part of the pane.
    std::optional<std::string> link;
    std::string rep = "EPSImageRep";
    std::optional<BitmapDescription> bitmap;
};
KIT_DEFINE_CLASS(ImageProbe, Graphic, 0)

namespace {

TEST(ImagePanes, CompressionNamesAndLibtiffCodes) {
    // Codes without a name of their own, such as 99, must come out as "None".
    struct Row {
        int code;
        const char* name;
    } rows[] = {{3, "CCITT Fax"}, {4, "CCITT Fax"},     {5, "LZW"},          {6, "JPEG"},
                {32766, "NeXT"},  {32773, "Pack Bits"}, {32865, "Old JPEG"}, {1, "None"},
                {2, "None"},      {99, "None"}};
    for (const Row& r : rows)
        EXPECT_EQ(TIFFImageInspector::localizedNameForTIFFCompressionType(r.code), r.name)
            << r.code;
    // The panes number JPEG differently from the TIFF tag: 7, JPEG in the file, becomes 6, and 6,
    // the old JPEG, becomes 32865. Others, such as 5, pass unchanged.
    EXPECT_EQ(compressionFromTIFFTag(7), 6);
    EXPECT_EQ(compressionFromTIFFTag(6), 32865);
    EXPECT_EQ(compressionFromTIFFTag(5), 5);
}

struct Images : test::InspectorPage {};

TEST_F(Images, ShowSizeScaleLinkAndBitmap) {
    auto pane = c->allocInspectorChildBay("TIFFImage", 1);
    auto* p = dynamic_cast<TIFFImageInspector*>(pane.get());
    ASSERT_TRUE(p);
    // Called before the fields are read, with its result unused.
    p->view();
    auto image = kit::make<ImageProbe>();
    EXPECT_TRUE(p->canInspect(image.get()));
    // A plain Graphic has no image attributes, so the pane must refuse it.
    EXPECT_FALSE(p->canInspect(kit::make<Graphic>().get()));
    // The scale is a factor here but a percentage in the pane, so 1.5 reads "150".
    float s = 1.5f;
    image->changeXscale(&s);
    image->link = "/pictures/a.tiff";
    BitmapDescription lzw;
    lzw.compression = 5;
    // Shown after the compression name with six decimals, as "LZW 1.000000".
    lzw.factor = 1;
    lzw.bitsPerPixel = 24;
    // 120 pixels of 24 bits make 120 * 24 / 8 = 360 bytes.
    lzw.bytesPerRow = 360;
    lzw.numberOfPlanes = 1;
    lzw.samplesPerPixel = 3;
    lzw.colorSpaceName = "NSCalibratedRGBColorSpace";
    image->bitmap = lzw;
    p->takeValuesFromVXG(image.get());
    EXPECT_EQ(p->widthHeightField(0)->text(), "120");
    EXPECT_EQ(p->scaleField(0)->text(), "150");
    EXPECT_FALSE(p->linkForm()->isHidden());
    EXPECT_EQ(p->linkField()->text(), "/pictures/a.tiff");
    EXPECT_EQ(p->compressionPop()->text(), "LZW 1.000000");
    EXPECT_EQ(p->bppBprField(1)->text(), "360");
    EXPECT_EQ(p->colorSpacePop()->text(), "NSCalibratedRGBColorSpace");
    // Unlinked and without bitmap: the link hides, the bitmap fields stay.
    image->link.reset();
    image->bitmap.reset();
    p->takeValuesFromVXG(image.get());
    EXPECT_TRUE(p->linkForm()->isHidden());
    EXPECT_EQ(p->compressionPop()->text(), "LZW 1.000000");

    auto eps = c->allocInspectorChildBay("EPSImage", 1);
    auto* e = dynamic_cast<EPSImageInspector*>(eps.get());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->inspectorName(), "Image Inspector");
    e->view();
    e->takeValuesFromVXG(image.get());
    EXPECT_EQ(e->descriptionField()->text(), "EPSImageRep");
}

}  // namespace
}  // namespace pellum
