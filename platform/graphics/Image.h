// A picture with several representations, drawn at its size through a rendering that is
// made on demand (one device pixel per unit of the size) and dropped by recache.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageRep.h"
#include "platform/graphics/PainterContext.h"

namespace kit {

class Image;


// What the owner of a picture is asked while the picture renders.
class ImageDelegate {
public:
    virtual ~ImageDelegate() = default;
    // Sets the transformation in which a representation is rendered.
    virtual void doCTM() {}
    // A representation could not be drawn: the picture to draw instead, or null.
    virtual Image* imageDidNotDrawInRect(Image* image, const Rect& r) { (void)image; (void)r; return nullptr; }
};

enum class CompositeOperation : int { Copy = 1, SourceOver = 2 };

class Image : public Object, public Coding {
    KIT_CLASS(Image)
public:
    Image() = default;
    explicit Image(Size size) : size_(size) {}
    ~Image() override;

    // The representations read from a file: bitmaps of every format, EPS and PostScript.
    // Empty with *error set when the file cannot be read.
    static std::vector<Ref<ImageRep>> imageRepsWithContentsOfFile(const std::string& path, std::string* error);
    static std::vector<Ref<ImageRep>> imageRepsWithData(const Bytes& data, std::string* error);
    // Initialisers answer false with *error set when nothing could be read.
    virtual bool initWithContentsOfFile(const std::string& path, std::string* error);
    virtual bool initWithData(const Bytes& data, std::string* error);
    // The program's own pictures by name ("NSLinkButton", "NSHighlightedLinkButton");
    // shared, so callers copy them before changing them. Null for unknown names.
    static Image* imageNamed(std::string_view name);

    void addRepresentation(Ref<ImageRep> rep);
    void addRepresentations(const std::vector<Ref<ImageRep>>& reps);
    void removeRepresentations() { reps_.clear(); recache(); }
    const std::vector<Ref<ImageRep>>& representations() const { return reps_; }
    // The representation drawn: the first one (bitmaps and EPS alike draw everywhere).
    ImageRep* bestRepresentation() const { return reps_.empty() ? nullptr : reps_.front().get(); }

    Size size() const { return size_; }
    void setSize(Size s);
    void setScalesWhenResized(bool flag) { scales_ = flag; }
    bool scalesWhenResized() const { return scales_; }
    void setDataRetained(bool flag) { retained_ = flag; }
    bool isDataRetained() const { return retained_; }
    void setDelegate(ImageDelegate* d) { delegate_ = d; }
    ImageDelegate* delegate() const { return delegate_; }

    // Drops the rendering; the representations stay.
    void recache() { rendering_ = nullptr; }
    bool hasRendering() const { return bool(rendering_); }
    // The rendering at the current size, made when there is none; null when the size is
    // empty or nothing could be drawn. Past the pixel limit it is made at the finest scale
    // within it (renderingScale pixels per unit) and composited scaled up.
    Bitmap* rendering();
    double renderingScale() const { return renderingScale_; }
    bool isValid() const;
    // Why the last rendering failed.
    const std::string& lastError() const { return error_; }

    // Drawing onto the rendering (made blank when there is none): a context on it becomes
    // current, with user space in the rendering's pixels, origin lower left.
    bool lockFocus();
    void unlockFocus();

    // Composites the picture with its lower-left corner at p (user space). On the screen and
    // in bitmaps the rendering is composited pixel for pixel; in PostScript output the
    // representation itself is drawn at the picture's size.
    void compositeToPoint(Point p, CompositeOperation op = CompositeOperation::SourceOver);
    void dissolveToPoint(Point p, float fraction);
    // Draws the picture scaled into r (user space) through its representation.
    bool drawInRect(const Rect& r);

    // Renders one representation into r of the current context; answers whether it drew.
    // Subclasses add the owner's transformation.
    virtual bool drawRepresentationInRect(ImageRep* rep, const Rect& r);

    // The rendering as a bitmap, with or without alpha; null when none can be made.
    Ref<Bitmap> getBitmap(bool alpha);
    // A copy of the same class, sharing the representations, without delegate or rendering.
    virtual Ref<Image> copyImage() const;

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

protected:
    void copyInto(Image& other) const;
    // Draws the representation through drawRepresentationInRect, asking the delegate for a
    // picture to draw instead when it fails.
    bool renderRepresentation(ImageRep* rep, const Rect& r);

    std::vector<Ref<ImageRep>> reps_;
    Size size_;
    bool scales_ = false;
    bool retained_ = false;
    ImageDelegate* delegate_ = nullptr;
    Ref<Bitmap> rendering_;
    double renderingScale_ = 1;
    std::string error_;
    std::unique_ptr<PainterContext> focus_;
    std::vector<class PSContext*> previousContexts_;
};

}  // namespace kit
