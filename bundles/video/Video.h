// Video: a page graphic that shows a movie. While live it draws the movie's current frame
// and plays on a double-click; while it is moved, resized or not yet live it draws its
// still, a picture of the frame taken last (or the "Screen" placeholder). It is sized in
// power-of-two steps of the movie's natural size and never leaves the page.
#pragma once

#include <string>

#include "model/Rectangle.h"
#include "platform/graphics/Image.h"
#include "platform/media/MovieScreen.h"

namespace pellum {

class Video : public Rectangle {
    KIT_CLASS(Video)
public:
    Video();
    ~Video() override;

    // Class operations.
    // The class-wide resize policy from "NTVideoCellSizing": "Normal" 0, "EvenMultiples" 1
    // (also for no value or any other), "Continuous" 2, "MaintainAspectRatio" 3.
    static int sizingPolicy();
    // Stores the policy's string and posts "NTResizePolicyChangeNotification".
    static void setSizingPolicy(int policy);
    // The picture named "Video" among the bundle's resources; null when it has none.
    static kit::Image* image();
    // The movie pane, made once by the inspector controller ("VideoInspector").
    static InspectorPane* inspector();
    // A new placeholder still: the bundle's "Screen.tiff", else a gray picture.
    static kit::Ref<kit::Image> fauxImage();
    // Asks for a movie file ("Open Movie"); "" when the user cancels.
    static std::string openMovieFile();
    // The table of size steps: the power of two nearest to the ratio.
    static float nearestPowerOfTwoOf(float ratio);

    // Graphic protocol.
    Graphic* init() override;
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
    bool isValid() override;
    void wasAddedTo(GraphicCanvas* view) override;
    void wasRemovedFrom(GraphicCanvas* view) override;
    void readInByView(GraphicCanvas* view) override { gv_ = view; }
    using Rectangle::draw;
    bool draw() override;
    bool drawsOnAnyThread() const override { return false; }
    std::uint32_t cornerMask() const override { return 0x8000; }
    bool hit(kit::Point p) const override;
    void setRotation(float degrees) override;
    bool canBeGrouped() const override { return false; }
    void moveBy(const kit::Point* delta) override;
    void graphicWillMove() override;
    void graphicDidMove() override;
    bool handleDoubleClick(const kit::Event& event) override;
    bool canEmitTIFF() const override;
    std::string title() const override { return "Video"; }
    InspectorPane* defaultInspector() const override { return inspector(); }
    InspectorPane* firstInspector() const override { return inspector(); }
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;
    // The web page cell: a picture of the still linked to the graphic's web link; without
    // a link the movie embedded, copied into "images" of the export folder.
    std::optional<std::string> htmlCodeInPath(const std::string& exportFolder) override;
    // Copies the movie file to the path (a temporary file, then renamed into place) when it
    // is a regular file that opens as a movie; the reason it was not copied otherwise.
    static std::optional<std::string> copyMovieTo(const std::string& movie, const std::string& path);

    // Movie operations.
    std::string movieFile() const { return videoWell_ ? videoWell_->movieFile() : std::string(); }
    // Loads the file; a file that fails shows an alert naming it and why, and the graphic
    // keeps its movie, size and still. Answers whether the movie loaded.
    bool setMovieFile(const std::string& path);
    // The inspector's change of file: "" changes nothing; else as setMovieFile, then live.
    bool setMovieFileTo(const std::string& path);
    void setMovieFileToString(const std::string& path) { setMovieFileTo(path); }
    kit::MovieDocument* movieDocument() const { return videoWell_ ? videoWell_->movieDocument() : nullptr; }
    kit::MovieScreen* videoWell() const { return videoWell_.get(); }
    kit::Size movieSize() const { return movieSize_; }
    int resizePolicy() const { return resizePolicy_; }
    void setResizePolicy(int policy) { resizePolicy_ = policy < 0 || policy > 3 ? 1 : policy; }
    bool isBezeled() const { return videoWell_ && videoWell_->isBezeled(); }
    bool isBordered() const { return videoWell_ && videoWell_->isBordered(); }
    // Only the flag changes: the graphic keeps its size, so undo gives back what was there.
    void setIsBezeled(bool flag);
    void setIsBordered(bool flag);
    void goLive();
    void goOffLine();
    bool isLive() const;
    void stopOrStart();
    // The still: the picture drawn while not live.
    kit::Image* still() const { return image_.get(); }
    void getNewImageFromWell();

    // Sizing.
    float naturalAspectRatio() const override;
    void constrainCornerToAspectRatio(int code, float ratio) override;
    bool constrainByDefault() const override { return resizePolicy_ != 2; }
    void afterConstrainInResize() override;
    void afterResize() override;
    float currentMovieRatio() const;
    float nearestPowerOfTwo() const { return nearestPowerOfTwoOf(currentMovieRatio()); }
    bool canSizeToRatio(float r) const;
    bool canGetBigger() const { return canSizeToRatio(2 * currentMovieRatio()); }
    // Resizes to r times the movie size; a size that leaves the page shows the "Bigger
    // Video" alert and changes nothing.
    void sizeToMovieRatio(float r);
    void biggerMovie() { sizeToMovieRatio(2 * nearestPowerOfTwo()); }
    void smallerMovie() { sizeToMovieRatio(nearestPowerOfTwo() / 2); }
    float getMovieRatio() const { return currentMovieRatio(); }
    void setMovieToRatio(const float* r) {
        if (r) sizeToMovieRatio(*r);
    }
    void moveIntoBounds();
    void updateCoreVars();

private:
    kit::Ref<kit::MovieScreen> videoWell_;
    kit::Size movieSize_;
    int resizePolicy_ = 1;
    kit::Ref<kit::Image> image_;
    kit::Ref<kit::Image> frameImage_;  // the movie's frame while live
    GraphicCanvas* gv_ = nullptr;      // not owned; cleared when the graphic leaves it
    bool isMoving_ = false;
    bool live_ = false;

    void sizeToMovieRatioCore(float r);
    void frameChanged();
    void attachMovie();
    // Runs the work after the delay, once the event being handled is done, while the
    // graphic is still alive.
    void after(int ms, void (Video::*work)());
    void afterInit();
};

}  // namespace pellum
