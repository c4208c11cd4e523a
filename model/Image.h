// Image: the graphic that places a picture on a page (EPS or PostScript, TIFF, JPEG, GIF or
// another bitmap, pasted picture data, a file's icon, the link button). It is resized (its
// scale is its size over the picture's natural size), rotated, skewed and mirrored, and on
// the screen composites a rendering of the picture made at the current zoom with those
// transformations applied inside it.
#pragma once

#include <atomic>

#include "model/Graphic.h"
#include "model/ImageAttributes.h"
#include "model/CanvasServices.h"
#include "model/RotImage.h"

namespace pellum {

// Readies an offscreen picture for drawing when the application caches at a depth: a
// picture without representations gets its rendering, whose corner square (0, 0, 1, 1) is
// cleared (alpha) or painted white.
void prepareCacheAlpha(kit::Image* image, bool alpha);
inline void prepareCache(kit::Image* image) { prepareCacheAlpha(image, true); }

class Image : public Graphic, public kit::ImageDelegate, public ImageAttributes {
    KIT_CLASS(Image)
public:
    using Graphic::draw;
    struct IFlags {
        static constexpr std::uint16_t dontCache = 1u << 0;
        static constexpr std::uint16_t isGrouped = 1u << 1;
        static constexpr std::uint16_t useSkew = 1u << 2;
        static constexpr std::uint16_t amIcon = 1u << 3;
    };

    // Set when an image is read from a file and to an image's oversampling when it sets up
    // the drawing of its picture; EPS renderings are anti-aliased while it is on.
    static std::atomic<bool> useOverSample;

    Graphic* init() override;
    Image* initEmpty();
    virtual Image* finishedWithInit() { return this; }
    // Takes the picture's geometry: natural size, unit scales, no skew.
    virtual void setUp();
    // The initialisers answer false (and *error tells why) when the picture cannot be read
    // or rendered; the graphic is then not to be used.
    bool initWithFile(const std::string& path, std::string* error);
    bool initWithData(const kit::Bytes& data, std::string* error);
    bool initWithPasteboardData(const std::string& type, const kit::Bytes& data, std::string* error);
    bool initWithImage(const kit::Image* picture);
    bool doInitFromImage(const kit::Image* picture);
    // Whether the picture can be drawn: it is rendered once (except into PostScript).
    static bool checkImage(kit::Image* picture, std::string* error = nullptr);

    RotImage* image() const { return image_.get(); }
    kit::Size originalSize() const { return originalSize_; }
    std::uint16_t iFlags() const { return iFlags_; }

    // Replacing the picture; each answers the rectangle to redraw (empty when the new
    // picture cannot be used, and then nothing changes).
    kit::Rect resetImage(kit::Ref<RotImage> picture);
    kit::Rect reinitFromFile(const std::string& path, std::string* error = nullptr);
    kit::Rect reinitWithPasteboardData(const std::string& type, const kit::Bytes& data, std::string* error = nullptr);

    // "JPEG Image", "PNG Image", ... by the file a bitmap was read from; "TIFF Image" for
    // bitmaps of unknown origin, "EPS Image" for PostScript.
    std::string title() const override;
    // The kind of file the bitmap came from ("JPEG"), kept in the extra settings so that it
    // survives saving; empty when unknown.
    std::string fileKind() const;
    InspectorPane* defaultInspector() const override;
    InspectorPane* firstInspector() const override;
    bool isOpaque() const override;
    bool isValid() override { return bool(image_); }
    float naturalAspectRatio() const override;
    Graphic* colorAcceptorAt(kit::Point p) override { (void)p; return nullptr; }
    kit::Image* imageDidNotDrawInRect(kit::Image* picture, const kit::Rect& r) override;

    // Geometry.
    bool upright() const { return !rotated() && !useSkew(); }
    const kit::Rect& bounds() const override { return upright() ? bounds_ : outerBounds_; }
    kit::Rect extendedBounds() const override;
    void recalcOuterBounds() override;
    void setRotation(float degrees) override;
    void revertToDefaultMatrix() override;
    void changeXscale(const float* s) override;
    void changeYscale(const float* s) override;
    void changeXscaleAndYscale(float sx, float sy) override;
    void setXscaleYScale(float sx, float sy);
    bool useSkew() const override { return iFlags_ & IFlags::useSkew; }
    float xShear() const override { return xShear_; }
    float yShear() const override { return yShear_; }
    void changeXShear(const float* v) override;
    void changeYShear(const float* v) override;
    void changeXShearAndY(const kit::Point* v) override;
    void changeUseSkew(bool flag) override;
    std::uint32_t cornerMask() const override;
    bool constrainByDefault() const override { return amLinkButton_ || amIcon(); }
    int knobHit(kit::Point p) const override;
    // For a turned or skewed image p is already turned back (convertPointFromView).
    int checkIfKnobHit(kit::Point p) const override;
    void drawHandles() override;
    kit::Point extraPointConvertInResize(kit::Point p) override;
    bool amIcon() const { return iFlags_ & IFlags::amIcon; }
    bool isGrouped() const { return iFlags_ & IFlags::isGrouped; }
    bool amLinkButton() const { return amLinkButton_; }
    float originalRotation() const { return originalRotation_; }
    // The natural-size rectangle centred on the graphic, scaled and skewed, not rotated.
    kit::Rect skewedRect() const;

    // Group hooks.
    void groupScaled(const kit::Point* factors) override;
    void groupWillRotate(float angle) override { (void)angle; }
    void groupRotated(float angle) override;
    void setIsGrouped(bool flag);

    // Drawing and caching.
    void setGraphicsState() override;
    bool draw() override;
    void doCTM() override;
    virtual void updateSize();
    void resetZoom();
    void zoomGraphicToFrom(const float* newZoom, const float* oldZoom) override;
    void freeCache() override;
    Image* freeCacheAndRecalc();
    void changeOverSample(bool flag) override;
    void setCacheable(bool flag) override;
    bool isCacheable() const override { return !(iFlags_ & IFlags::dontCache); }
    // In bands: a bitmap picture is rendered at its shown size by the first band that
    // meets it, then composited by any band.
    bool drawsOnAnyThread() const override;
    bool readiesOnBandThread() const override;
    void readyOnBandThread() override;
    // A bitmap picture without a link, which one thread at a time may draw off the main
    // thread (into a group's cache).
    bool drawsOffMainThread() const;

    // Export.
    bool canEmitEPS() const override;
    std::optional<kit::Bytes> dataForEPS() const;
    // The picture's own TIFF passes through when it is shown at its natural size, no GIF
    // or JPEG is being made and its alpha is the alpha wanted.
    bool canEmitTIFF() const override;
    // The picture's TIFF data under the TIFF compression defaults; empty when none.
    kit::Bytes dataForTIFF() const;
    bool wantsAlpha() const;

    // Links (the picture's source through a data link).
    bool initFromIcon(const kit::Image* icon);
    bool initWithLinkButton();
    // The highlighted link button at the size, shared by every button.
    static kit::Image* highlightedLinkButtonImage(kit::Size size);
    // Takes the link. An image that stored only its link reads the picture from the
    // source; when the source is missing and not found again, it stays as a placeholder
    // (its bounds and link kept, a framed box naming the file) until the source is found.
    void setLink(DataLink* link) override;
    DataLink* link() const override { return link_.get(); }
    bool mightBeLinked() const override { return mightBeLinked_; }
    void setDontCopyLinkLocally(bool flag) { dontCopyLinkLocally_ = flag && link_; }
    bool dontCopyLinkLocally() const { return dontCopyLinkLocally_; }
    // Only the link is stored (also while a read image waits for its link).
    bool dontWriteImage() const { return dontCopyLinkLocally_ && (link_ || !image_); }
    // The source could not be read: the image shows its placeholder.
    bool isMissingSource() const { return missingSource_; }
    const std::string& missingPath() const { return missingPath_; }
    bool handleEventAtInView(const kit::Event& event, kit::Point p, GraphicCanvas* view) override;
    Image* trackLinkButtonAtInView(const kit::Event& event, kit::Point p, GraphicCanvas* view);
    // Asks the user to find a lost source: an alert, then an open panel; true when a new
    // link was made.
    bool findLinkedFile(const std::string& path);

    kit::Ref<Graphic> deepCopy() const override;
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

protected:
    void setFlag(std::uint16_t bit, bool on) { iFlags_ = on ? (iFlags_ | bit) : (iFlags_ & ~bit); }
    void setRotationSetFromState() { setBit(g2Flags_, G2Flags::rotationSet, rotation_ != 0 || useSkew()); }
    // What the picture panes show.
    kit::Size imageSize() const override;
    std::optional<std::string> linkSourceFilename() const override;
    std::string lastRepresentationClassName() const override;
    std::optional<BitmapDescription> screenBitmap() const override;
    bool showsAsItsOwnData() const;
    // Records the kind of file the picture was just read from (or forgets it).
    void takeFileKindFromPicture();
    kit::ImageRep* bestRep() const { return image_ ? image_->bestRepresentation() : nullptr; }
    // The size of the rendering shown at the zoom.
    kit::Size shownSize() const;
    // Pixels per point that a rendering for the context needs when that is not the zoom
    // (printers and PDF files); 0 where the zoomed rendering, pixel for pixel, serves.
    static float deviceRenderScale(const kit::PSContext& ctx, float zoom);
    // A rendering of the picture at that scale, no finer than the picture holds and within
    // the rendering pixel limit; *pixelSize is the device pixels one of its pixels covers.
    kit::Ref<kit::Bitmap> renderingForDevice(float deviceScale, double* pixelSize);

    kit::Ref<RotImage> image_;
    kit::Size originalSize_{1, 1};
    float originalRotation_ = 0;
    std::uint16_t iFlags_ = 0;
    float xShear_ = 0;
    float yShear_ = 1;
    kit::Ref<DataLink> link_;
    bool amLinkButton_ = false;
    bool mightBeLinked_ = false;
    bool dontCopyLinkLocally_ = false;
    bool missingSource_ = false;
    std::string missingPath_;
    // Pixels per point of the rendering being made for a device; 0: the zoom's.
    float renderScale_ = 0;

    // The framed box naming the missing file.
    void drawPlaceholder();
};

}  // namespace pellum
