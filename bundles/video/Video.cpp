/*
 * Puts a movie on a page, keeps the graphic's bounds and the movie screen's frame in step, and
 * chooses which picture to draw. A chosen file enters through setMovieFile, which loads it into
 * videoWell_, hooks up the frame handler, resets the size to the natural one and takes a new
 * still. The movie's frames then arrive in frameChanged, which stores them in frameImage_ and
 * repaints while live_ is set and isMoving_ is not. goLive and goOffLine open and close that flow
 * around moves and ratio changes. Setup is staged: wasAddedTo sets gv_, and afterInit goes live
 * later from a timer.
 */
#include "bundles/video/Video.h"

#include <QTimer>
#include <cmath>
#include <dlfcn.h>
#include <filesystem>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/InspectorServices.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/media/MovieScreenCell.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Video, Rectangle, 420)
KIT_BUNDLE_PRINCIPAL_CLASS(Video)

namespace {

constexpr const char* SizingKey = "NTVideoCellSizing";
constexpr float Slop = 8;  // clicks this far outside the bounds still hit

// Runs during static initialization, so the default policy and the accessors are in place before a
// Video is made. The casts turn Video member pointers into Graphic ones; calling them is valid
// only on an object that really is a Video.
const bool registered = [] {
    kit::UserDefaults::standardUserDefaults().registerDefaults({{SizingKey, std::string("EvenMultiples")}});
    registerGraphicAccessor({"getMovieRatio", "setMovieToRatio", AccessorType::Float,
                             FloatAccessor{static_cast<float (Graphic::*)() const>(&Video::getMovieRatio),
                                           static_cast<void (Graphic::*)(const float*)>(&Video::setMovieToRatio)}});
    registerGraphicAccessor({"resizePolicy", "setResizePolicy", AccessorType::Int,
                             IntAccessor{static_cast<int (Graphic::*)() const>(&Video::resizePolicy),
                                         static_cast<void (Graphic::*)(int)>(&Video::setResizePolicy)}});
    registerGraphicAccessor({"isBezeled", "setIsBezeled", AccessorType::Bool,
                             BoolAccessor{static_cast<bool (Graphic::*)() const>(&Video::isBezeled),
                                          static_cast<void (Graphic::*)(bool)>(&Video::setIsBezeled)}});
    registerGraphicAccessor({"isBordered", "setIsBordered", AccessorType::Bool,
                             BoolAccessor{static_cast<bool (Graphic::*)() const>(&Video::isBordered),
                                          static_cast<void (Graphic::*)(bool)>(&Video::setIsBordered)}});
    return true;
}();

// "<bundle>/Resources/<name>" for the bundle this code was loaded from; "" elsewhere.
std::string resourcePath(const std::string& name) {
    // The address of this very function tells dladdr which loaded binary holds the code, so
    // resources are found beside it and not beside the host program.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&resourcePath), &info) || !info.dli_fname) return {};
    std::filesystem::path p = std::filesystem::path(info.dli_fname).parent_path() / "Resources" / name;
    // The error_code overload reports a missing or unreadable path as false where the other one
    // would throw.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) ? p.string() : std::string();
}

// Null passes through as null, so callers can hand over the result of a failed load unchecked and
// fall back to the placeholder.
kit::Ref<kit::Image> imageOfBitmap(kit::Ref<kit::Bitmap> bitmap) {
    if (!bitmap) return nullptr;
    auto image = kit::make<kit::Image>(kit::Size(float(bitmap->pixelsWide()), float(bitmap->pixelsHigh())));
    image->addRepresentation(kit::make<kit::BitmapImageRep>(bitmap));
    image->setScalesWhenResized(true);
    image->setDataRetained(true);
    return image;
}

std::string& lastMovieFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

// Reading the flag here ties the registration above to the class; the value itself is not needed.
Video::Video() { (void)registered; }
// The handler holds a bare this pointer, so it has to be cleared before the graphic goes away, in
// case the document outlives it.
Video::~Video() {
    if (auto* m = movieDocument()) m->setFrameHandler(nullptr);
}

// ---- Class operations ----------------------------------------------------------------------

int Video::sizingPolicy() {
    const std::string s = kit::UserDefaults::standardUserDefaults().stringForKey(SizingKey);
    if (s == "Normal") return 0;
    if (s == "Continuous") return 2;
    if (s == "MaintainAspectRatio") return 3;
    return 1;
}

// Any value other than 0, 2 or 3 is stored as "EvenMultiples", matching how sizingPolicy reads
// unknown strings. The string is written before the notification, so observers that ask again see
// the new policy.
void Video::setSizingPolicy(int policy) {
    const char* s = policy == 0 ? "Normal" : policy == 2 ? "Continuous" : policy == 3 ? "MaintainAspectRatio" : "EvenMultiples";
    kit::UserDefaults::standardUserDefaults().setStringForKey(s, SizingKey);
    kit::NotificationCenter::defaultCenter().postNotificationName("NTResizePolicyChangeNotification");
}

kit::Image* Video::image() {
    // Loaded on the first call and kept for the rest of the process. A failed load is kept too:
    // the file is not tried again.
    static kit::Ref<kit::Image> picture = [] {
        std::string p = resourcePath("Video.tiff");
        std::string error;
        return p.empty() ? kit::Ref<kit::Image>() : imageOfBitmap(kit::Bitmap::bitmapWithContentsOfFile(p, &error));
    }();
    return picture.get();
}

InspectorPane* Video::inspector() {
    InspectorServices* services = AppServices::shared().inspector();
    return services ? services->toolInspector("Video", 0) : nullptr;
}

kit::Ref<kit::Image> Video::fauxImage() {
    std::string error;
    std::string p = resourcePath("Screen.tiff");
    if (auto image = p.empty() ? nullptr : imageOfBitmap(kit::Bitmap::bitmapWithContentsOfFile(p, &error))) return image;
    QImage gray(160, 120, QImage::Format_RGB32);
    gray.fill(QColor(96, 96, 96));
    return imageOfBitmap(kit::Bitmap::bitmapWithImage(gray));
}

std::string Video::openMovieFile() {
    auto panel = kit::OpenPanel::openPanel();
    panel->setTitle(kit::localized("Pellum", "Open Movie"));
    // The panel starts in the folder of the last movie picked, shared by all Video objects in this
    // process, then in HOME, then at the root. A cancelled panel leaves the remembered folder
    // alone.
    std::string folder = lastMovieFolder();
    if (folder.empty()) {
        const char* home = getenv("HOME");
        folder = home ? home : "/";
    }
    if (panel->runModalForDirectoryFileTypes(folder, kit::MovieDocument::readableMovieFileTypes()) != kit::PanelOKButton)
        return {};
    std::string path = panel->filename();
    if (!path.empty()) lastMovieFolder() = kit::folderOf(path);
    return path;
}

// From 0.25 upward the limits lie halfway between neighbouring steps, and a ratio exactly on a
// limit takes the smaller one: 0.75 gives 0.5, 1.5 gives 1, 1.6 gives 2. Anything above 12 gives
// 16, the largest step.
float Video::nearestPowerOfTwoOf(float r) {
    if (r <= 0.125f) return 0.125f;
    if (r <= 0.375f) return 0.25f;
    if (r <= 0.75f) return 0.5f;
    if (r <= 1.5f) return 1;
    if (r <= 3) return 2;
    if (r <= 6) return 4;
    if (r <= 12) return 8;
    return 16;
}

// ---- Graphic protocol ----------------------------------------------------------------------

Graphic* Video::init() {
    Rectangle::init();
    resizePolicy_ = 1;
    image_ = fauxImage();
    return this;
}

bool Video::createIn(const kit::Event& event, GraphicCanvas* view) {
    // Set before the base class runs, so that moveIntoBounds and canSizeToRatio can measure the
    // page if they are called during creation.
    gv_ = view;
    return Rectangle::createIn(event, view);
}

// More than a test: it opens the modal file panel and loads the choice. False means the user
// cancelled or the movie failed to load. On success the bounds the user dragged out have been
// replaced by the movie's natural size.
bool Video::isValid() {
    std::string path = openMovieFile();
    if (path.empty()) return false;
    videoWell_ = kit::make<kit::MovieScreen>(bounds_);
    videoWell_->setResizeMode(resizePolicy_);
    return setMovieFile(path);
}

void Video::wasAddedTo(GraphicCanvas* view) {
    Rectangle::wasAddedTo(view);
    gv_ = view;
    after(100, &Video::afterInit);
}

void Video::wasRemovedFrom(GraphicCanvas* view) {
    // Drawing is suspended before the movie stops, so a late frame cannot repaint a view the
    // graphic is leaving.
    goOffLine();
    if (auto* m = movieDocument()) m->stop();
    Rectangle::wasRemovedFrom(view);
    // Compared first, so leaving one view does not wipe the pointer to another one set since.
    if (gv_ == view) gv_ = nullptr;
}

void Video::afterInit() {
    if (!gv_) return;  // removed again meanwhile
    // From here on afterResize does its work; before this flag is set it ignores resizes.
    gFlags_ |= GFlags::initialized;
    goLive();
    // The tool strip goes back to the selection tool.
    AppServices::shared().endEditMode();
    // Half a second later the placeholder or older still is replaced by the frame the movie has
    // reached.
    after(500, &Video::getNewImageFromWell);
}

void Video::after(int ms, void (Video::*work)()) {
    // The captured reference keeps the graphic alive until the work has run. It may have left its
    // view by then, so work that needs gv_ must check it.
    kit::Ref<Video> self(this);
    QTimer::singleShot(ms, [self, work] { kit::Window::afterEventHandling([self, work] { (self.get()->*work)(); }); });
}

bool Video::draw() {
    const kit::Rect& b = bounds_;
    if (b.size.width < 1 || b.size.height < 1) return false;
    // Both conditions matter: a movie can be live before its first frame has arrived, and the
    // still fills that gap.
    kit::Image* picture = isLive() && frameImage_ ? frameImage_.get() : image_.get();
    float z = AppServices::shared().zoom();
    if (videoWell_) {
        // The screen's resize mode, bezel and border.
        kit::MovieScreenCell(*videoWell_).drawPictureWithFrame(picture, b, z);
        return true;
    }
    if (!picture) return true;
    // Written as a negation so that a NaN zoom also becomes 1.
    if (!(z > 0)) z = 1;
    // Rounded up to whole pixels, so the picture covers the bounds: width 33.3 at zoom 1.5 is
    // 49.95 and becomes 50. The size is set only when it differs.
    kit::Size want(std::ceil(z * b.size.width), std::ceil(z * b.size.height));
    if (picture->size() != want) picture->setSize(want);
    picture->compositeToPoint(b.origin, kit::CompositeOperation::SourceOver);
    return true;
}

bool Video::hit(kit::Point p) const {
    if (!isActive() || isLocked() || !isVisible()) return false;
    // A negative inset enlarges the rectangle: with a left edge at 100, a click at x 95 still
    // counts.
    return kit::pointInRect(p, kit::insetRect(bounds_, -Slop, -Slop));
}

void Video::setRotation(float degrees) {
    (void)degrees;
    // The angle is dropped and 0 passed on, so the graphic stays upright whatever is asked.
    Rectangle::setRotation(0);
}

void Video::moveBy(const kit::Point* delta) {
    Rectangle::moveBy(delta);
    // The screen keeps a frame of its own, which has to follow the bounds after a move.
    if (videoWell_ && videoWell_->frame().origin != bounds_.origin)
        videoWell_->setFrame({bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height});
}

void Video::graphicWillMove() {
    // isMoving_ holds repaints back in frameChanged until graphicDidMove. There it is cleared
    // before goLive, because goLive ends in frameChanged and would otherwise not repaint.
    isMoving_ = true;
    goOffLine();
}

void Video::graphicDidMove() {
    isMoving_ = false;
    goLive();
}

bool Video::handleDoubleClick(const kit::Event& event) {
    (void)event;
    stopOrStart();
    return true;
}

// Allowed only at the natural size, where the bounds match the movie exactly.
bool Video::canEmitTIFF() const { return image_ && bounds_.size == movieSize_; }

// ---- Archive -------------------------------------------------------------------------------

void Video::encodeWithCoder(kit::Archiver& coder) const {
    Rectangle::encodeWithCoder(coder);
    // The base class goes first, then five values in this order; initWithCoder must read them back
    // with the same type string and order. The current frame and the live state are not stored.
    coder.encode("@@iff", image_, videoWell_, resizePolicy_, movieSize_.width, movieSize_.height);
}

void Video::initWithCoder(kit::Unarchiver& coder) {
    Rectangle::initWithCoder(coder);
    kit::Ref<kit::Object> still, well;
    int policy = 1;
    coder.decode("@@iff", &still, &well, &policy, &movieSize_.width, &movieSize_.height);
    // A decoded object of another class becomes null through the cast. A missing still is replaced
    // by the placeholder, while a missing screen stays null and the other methods allow for that.
    image_ = kit::cast<kit::Image>(still.get());
    if (!image_) image_ = fauxImage();
    videoWell_ = kit::cast<kit::MovieScreen>(well.get());
    // Goes through the setter so that a stored policy outside 0 to 3 becomes 1.
    setResizePolicy(policy);
    // The negated comparisons reject NaN as well as negative sizes. The reset to zero makes the
    // ratio methods answer 1 instead of dividing.
    if (!(movieSize_.width >= 0) || !(movieSize_.height >= 0)) movieSize_ = {};
}

// ---- The movie -----------------------------------------------------------------------------

bool Video::setMovieFile(const std::string& path) {
    if (!videoWell_) {
        videoWell_ = kit::make<kit::MovieScreen>(bounds_);
        videoWell_->setResizeMode(resizePolicy_);
    }
    kit::MovieDocument* old = movieDocument();
    try {
        videoWell_->setMovieFile(path);
    } catch (const kit::MovieError& e) {
        kit::runAlert(kit::localized("Pellum", "Video"),
                      kit::localized("Pellum", "Couldn't open the movie") + " " + path + ": " + e.reason());
        // Nothing but the screen has been touched yet, so the size and still remain as they were.
        return false;
    }
    if (old) {
        old->stop();
        old->setFrameHandler(nullptr);
    }
    attachMovie();
    // The order counts: updateCoreVars copies movieSize_ into the bounds, and the still is taken
    // last, from the new movie.
    movieSize_ = videoWell_->naturalSize();
    updateCoreVars();
    getNewImageFromWell();
    return true;
}

bool Video::setMovieFileTo(const std::string& path) {
    if (path.empty()) return false;
    // Loading can change both size and position, so the old area is remembered and repainted
    // together with the new one.
    const kit::Rect before = extendedBounds();
    if (!setMovieFile(path)) return false;
    goLive();
    if (InspectorServices* services = AppServices::shared().inspector()) services->setInspectorsOf(this);
    if (gv_) gv_->cacheAndUpdateLinks(kit::unionRect(before, extendedBounds()), false);
    return true;
}

void Video::attachMovie() {
    kit::MovieDocument* m = movieDocument();
    if (!m) return;
    // A movie loaded while the graphic is off line starts out suspended; goLive lifts that.
    m->setDrawingSuspended(!live_);
    m->setFrameHandler([this] { frameChanged(); });
}

void Video::frameChanged() {
    kit::MovieDocument* m = movieDocument();
    if (!m || m->currentFrame().isNull()) return;
    // The frame is stored even when no repaint follows, so the next draw while live shows the
    // latest one. An empty frame leaves the previous picture in place.
    frameImage_ = imageOfBitmap(kit::Bitmap::bitmapWithImage(m->currentFrame()));
    if (!gv_ || !live_ || isMoving_) return;
    gv_->cacheAndUpdateLinks(extendedBounds(), false);
    // Shown at once: the timer's tick is no event that ends in a flush.
    if (kit::View* v = gv_->canvasView())
        if (kit::Window* w = v->window()) w->flushWindow();
}

void Video::setIsBezeled(bool flag) {
    if (!videoWell_ || videoWell_->isBezeled() == flag) return;
    videoWell_->setBezeled(flag);
    if (gv_) gv_->cacheAndUpdateLinks(extendedBounds(), false);
}

void Video::setIsBordered(bool flag) {
    if (!videoWell_ || videoWell_->isBordered() == flag) return;
    videoWell_->setBordered(flag);
    if (gv_) gv_->cacheAndUpdateLinks(extendedBounds(), false);
}

void Video::goLive() {
    if (!videoWell_) return;
    if (!movieDocument() && !videoWell_->movieFile().empty()) {
        // A graphic read from a document opens its movie when it first goes live; a movie
        // that is gone leaves the archived still.
        try {
            videoWell_->setMovieFile(videoWell_->movieFile());
            attachMovie();
        } catch (const kit::MovieError&) {
            return;
        }
    }
    // Must be set before frameChanged below, which skips the repaint while it is false. It can be
    // true with no movie loaded, which is why isLive also asks for the document.
    live_ = true;
    if (auto* m = movieDocument()) {
        m->setDrawingSuspended(false);
        frameChanged();
    }
}

void Video::goOffLine() {
    // Only drawing stops; a playing movie is not stopped here.
    live_ = false;
    if (auto* m = movieDocument()) m->setDrawingSuspended(true);
}

bool Video::isLive() const { return live_ && movieDocument() && !movieDocument()->isDrawingSuspended(); }

void Video::stopOrStart() {
    kit::MovieDocument* m = movieDocument();
    if (!m || !m->isPlaying()) {
        // Going live may open the movie for the first time, so the document is fetched again
        // afterwards.
        if (!isLive()) goLive();
        m = movieDocument();
        if (!m) return;
        if (m->position() + 1 / m->rate() >= m->duration()) m->setPosition(0);  // played through: again
        m->play();
    } else {
        m->stop();
    }
}

void Video::getNewImageFromWell() {
    QImage frame = videoWell_ ? kit::MovieScreenCell(*videoWell_).imageForCurrentFrame() : QImage();
    image_ = frame.isNull() ? nullptr : imageOfBitmap(kit::Bitmap::bitmapWithImage(frame));
    if (!image_) image_ = fauxImage();
}

// ---- Sizing --------------------------------------------------------------------------------

float Video::naturalAspectRatio() const { return movieSize_.height == 0 ? 1 : movieSize_.width / movieSize_.height; }

void Video::constrainCornerToAspectRatio(int code, float ratio) {
    (void)ratio;
    // The caller's ratio is ignored; the movie's own shape decides.
    Rectangle::constrainCornerToAspectRatio(code, naturalAspectRatio());
}

// Measured by width alone: a movie 320 wide shown 480 wide gives 1.5, whatever the height.
float Video::currentMovieRatio() const { return movieSize_.width == 0 ? 1 : bounds_.size.width / movieSize_.width; }

bool Video::canSizeToRatio(float r) const {
    // Without a view there is no page to measure, so any size is accepted. On a page 612 wide, a
    // movie 320 wide fits at 1.5 (480) but not at 2 (640).
    if (!gv_) return true;
    kit::Rect page = gv_->bounds();
    return r * movieSize_.width <= page.size.width && r * movieSize_.height <= page.size.height;
}

void Video::sizeToMovieRatio(float r) {
    if (!canSizeToRatio(r)) {
        kit::runAlert(kit::localized("Pellum", "Bigger Video"),
                      kit::localized("Pellum",
                                     "Video too large for document - try making the document larger with Page Layout first!"),
                      kit::localized("tamberLib", "OK"));
        return;
    }
    // Remembered so that a graphic that was off line stays so after the resize.
    const bool wasLive = live_;
    goOffLine();
    sizeToMovieRatioCore(r);
    if (wasLive) goLive();
}

void Video::sizeToMovieRatioCore(float r) {
    const kit::Rect before = extendedBounds();
    bounds_.size = {r * movieSize_.width, r * movieSize_.height};
    moveIntoBounds();
    if (videoWell_) videoWell_->setFrame(bounds_);
    if (gv_) gv_->cacheAndUpdateLinks(kit::unionRect(before, extendedBounds()), false);
}

void Video::moveIntoBounds() {
    if (gv_) {
        const kit::Rect page = gv_->bounds();
        kit::Point& o = bounds_.origin;
        if (o.x < 0) o.x = 0;
        if (o.y < 0) o.y = 0;
        // Pulls the graphic back from the far edges: on a page 612 wide, one 320 wide at x 500
        // moves to 292. The outer bounds are recalculated even without a view, since callers have
        // just changed the size.
        if (o.x + bounds_.size.width > page.size.width) o.x = page.size.width - bounds_.size.width;
        if (o.y + bounds_.size.height > page.size.height) o.y = page.size.height - bounds_.size.height;
    }
    recalcOuterBounds();
}

void Video::updateCoreVars() {
    bounds_.size = movieSize_;
    moveIntoBounds();
    if (videoWell_) videoWell_->setFrame(bounds_);
}

void Video::afterConstrainInResize() {
    if (movieSize_.width == 0) return;
    // Snaps a dragged size to a step: a 320 by 240 movie dragged to width 500 has ratio 1.5625,
    // which becomes 2, so 640 by 480. If that does not fit the page, the dragged size stays.
    float r = nearestPowerOfTwo();
    if (canSizeToRatio(r)) {
        bounds_.size = {r * movieSize_.width, r * movieSize_.height};
        moveIntoBounds();
    }
}

void Video::afterResize() {
    if (!(gFlags_ & GFlags::initialized)) return;
    if (videoWell_) videoWell_->setFrame(bounds_);
    goLive();
}

}  // namespace pellum
