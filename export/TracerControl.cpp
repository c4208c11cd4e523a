/*
 * Traces a bitmap into path graphics and places them on the document's canvas. The entry points
 * set document_ and call doTrace, which finds a picture, or asks for a file, and runs TracerGuts
 * with the slider values. While it runs, TracerGuts calls back into this object: moveTo, lineTo
 * and curveTo gather points in pList_, and each stroke or close call turns them into one graphic
 * in glist_. When tracing succeeds, the whole list goes onto the canvas inside a single change.
 * The trace window is built only when a file is first shown.
 */
#include "export/TracerControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>

#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/changes/CreateGraphicsListChange.h"
#include "model/DefaultsAccess.h"
#include "model/Image.h"
#include "model/TimeMonitor.h"
#include "paths/MPoly.h"
#include "paths/MPolyBez.h"
#include "paths/MPolyLine.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Color.h"

namespace pellum {

KIT_DEFINE_CLASS(TracerControl, kit::Object, 0)

namespace {
constexpr float kDegreesToRadians = 0.017453277777777776f;
// Fills the coordinate slots a point operation does not use: moves and lines need two of the six.
constexpr float kUnused = -999999.0f;
}  // namespace

// A null graphic gives false, as the cast then yields null. Any resizing rules an image out: one
// of 200 by 100 shown at 100 by 50 is not traced as the selection.
bool canBeTraced(const Graphic* graphic) {
    auto* image = dynamic_cast<const Image*>(graphic);
    return image && image->bounds().size == image->originalSize();
}

TracerControl* TracerControl::instance() {
    // loadNib runs inside the initialiser, so no caller ever gets a controller without its panel
    // and sliders.
    static kit::Ref<TracerControl> controller = [] {
        auto c = kit::make<TracerControl>();
        c->loadNib();
        return c;
    }();
    return controller.get();
}

TracerControl::TracerControl() = default;

TracerControl::~TracerControl() {
    // The window is reference counted and could outlive the controller; without this it would keep
    // calling a destroyed delegate.
    if (tiffWindow_) tiffWindow_->setDelegate(nullptr);
}

// ---- The panel and the trace window ----------------------------------------------------------

void TracerControl::loadNib() {
    auto text = [](const char* key) { return QString::fromStdString(kit::localized("Pellum", key)); };
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    // Adds one row of title, slider and number. The slider is returned through the reference,
    // which is how the member pointers get set.
    auto slider = [&](int row, const char* title, int lo, int hi, const char* name, QSlider*& out) {
        grid->addWidget(new QLabel(text(title)), row, 0);
        out = new QSlider(Qt::Horizontal);
        out->setObjectName(name);
        out->setRange(lo, hi);
        auto* field = new QLabel;
        field->setObjectName(QString(name) + "Field");
        field->setMinimumWidth(28);
        QObject::connect(out, &QSlider::valueChanged, field, [field](int v) { field->setNum(v); });
        grid->addWidget(out, row, 1);
        grid->addWidget(field, row, 2);
    };
    slider(0, "Curve height", 0, 50, "minArcHeightSlider", minArcHeightSlider_);
    slider(1, "Angle variation", 1, 90, "maxAngleVariationSlider", maxAngleVariationSlider_);
    fillSwitch_ = new QCheckBox(text("Fill closed paths"));
    fillSwitch_->setObjectName("fillSwitch");
    grid->addWidget(fillSwitch_, 2, 0, 1, 3);
    openImageButton_ = new QPushButton(text("Open Image..."));
    openImageButton_->setObjectName("openImageButton");
    doTraceCell_ = new QPushButton(text("Trace"));
    doTraceCell_->setObjectName("doTraceCell");
    doTraceCell_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openImageButton_);
    buttons->addStretch(1);
    buttons->addWidget(doTraceCell_);
    grid->addLayout(buttons, 3, 0, 1, 3);
    QObject::connect(openImageButton_, &QPushButton::clicked, [this] { openImage(nullptr); });
    QObject::connect(doTraceCell_, &QPushButton::clicked, [this] { doTraceAction(nullptr); });

    controlPanel_ = kit::make<kit::Panel>(kit::Rect(120, 400, 300, 150), kit::localized("Pellum", "AutoTrace"));
    content->setParent(controlPanel_->widget());
    content->resize(300, 150);
    // Qt hides a widget when its parent changes, so it must be shown again explicitly.
    content->show();
    controlPanel_->setFrameAutosaveName("AutoTrace");
    controlPanel_->setFloatingPanel(!TBGetDefaultBoolValue("DontFloatPanels"));
    // The fields show the stored values (a slider bounds what it is given).
    maxAngleVariationSlider_->setValue(TBGetDefaultIntValue("AutotraceMaxVariation"));
    minArcHeightSlider_->setValue(TBGetDefaultIntValue("AutotraceMinCurveHeight"));
    // A slider signals only when its value really changes. With a stored height of 0 it already
    // stands at 0 and setValue is silent, so without these two signals the number beside it would
    // stay blank.
    emit maxAngleVariationSlider_->valueChanged(maxAngleVariationSlider_->value());
    emit minArcHeightSlider_->valueChanged(minArcHeightSlider_->value());
}

void TracerControl::buildTraceWindow() {
    if (tiffWindow_) return;
    tiffWindow_ = kit::make<kit::Window>(kit::Rect(440, 300, 358, 338));
    tiffWindow_->setDelegate(this);
    tiffView_ = new QScrollArea(tiffWindow_->widget());
    tiffView_->setObjectName("tiffView");
    tiffView_->setFrameShape(QFrame::NoFrame);
    tiffView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Scrollers that are always present let updateOutputWindowSize add their thickness to the
    // picture without asking whether they show.
    tiffView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tiffView_->setBackgroundRole(QPalette::Base);
    tiffPicture_ = new QLabel;
    tiffPicture_->setObjectName("outputView");
    tiffPicture_->setAutoFillBackground(true);
    QPalette white = tiffPicture_->palette();
    // Transparent parts of the picture appear on white, the same ground getBitMapFrom draws on.
    white.setColor(QPalette::Window, Qt::white);
    tiffPicture_->setPalette(white);
    tiffView_->setWidget(tiffPicture_);
    auto* layout = new QVBoxLayout(tiffWindow_->widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tiffView_);
}

bool TracerControl::showImageFile(const std::string& path) {
    auto image = kit::make<kit::Image>();
    std::string error;
    // An image that loads but has no rendering counts as unreadable too. The test comes before any
    // member is touched, so a failed file leaves the earlier picture in place.
    if (!image->initWithContentsOfFile(path, &error) || !image->rendering()) {
        kit::runAlert(kit::localized("Pellum", "Open Image to Trace..."),
                      kit::localized("Pellum", "Cannot open") + " " + path + ": " + error,
                      kit::localized("tamberLib", "OK"));
        return false;
    }
    buildTraceWindow();
    // Must be set before updateOutputWindowSize, which does nothing without a picture.
    windowImage_ = image;
    tiffPicture_->setPixmap(QPixmap::fromImage(image->rendering()->image()));
    // The scroll area does not resize its widget by itself, so the label is given the picture's
    // size for the scrollers to cover all of it.
    tiffPicture_->resize(tiffPicture_->pixmap().size());
    tiffWindow_->setTitleWithRepresentedFilename(path);
    updateOutputWindowSize();
    tiffWindow_->orderFront();
    return true;
}

// Limits the window to the picture plus scrollers and shrinks it when it is larger, but never
// enlarges it. With 16-point scrollers a 200 by 150 picture gives a limit of 216 by 166, and a 358
// by 338 window shrinks to that; a 1000 by 800 picture leaves the window as it is and scrolls.
void TracerControl::updateOutputWindowSize() {
    if (!tiffWindow_ || !windowImage_) return;
    const kit::Size picture = windowImage_->size();
    const float bar = float(tiffView_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const kit::Size largest{picture.width + bar, picture.height + bar};
    kit::Size content = tiffWindow_->contentSize();
    if (content.width > largest.width) content.width = largest.width;
    if (content.height > largest.height) content.height = largest.height;
    if (content != tiffWindow_->contentSize()) tiffWindow_->setContentSize(content);
    maxWindowSize_ = largest;
    tiffWindow_->widget()->setMaximumSize(int(largest.width), int(largest.height));
}

std::optional<kit::Size> TracerControl::windowWillResizeToSize(kit::Window*, kit::Size size) {
    // A limit of zero means no picture has been measured yet, and that dimension is left free.
    if (maxWindowSize_.width > 0) size.width = std::min(size.width, maxWindowSize_.width);
    if (maxWindowSize_.height > 0) size.height = std::min(size.height, maxWindowSize_.height);
    return size;
}

// Closing the trace window also hides the panel.
bool TracerControl::windowShouldClose(kit::Window*) {
    cancel(nullptr);
    return true;
}

// Both windows are only hidden. The picture stays in windowImage_, so it can still be chosen by
// imageForDoc afterwards.
void TracerControl::cancel(kit::Object*) {
    if (tiffWindow_) tiffWindow_->orderOut();
    if (controlPanel_) controlPanel_->orderOut();
}

bool TracerControl::openImage(kit::Object*) {
    kit::Ref<kit::OpenPanel> panel = kit::OpenPanel::openPanel();
    panel->setTitle(kit::localized("Pellum", "Open Image to Trace..."));
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes(GraphicView::imageFileTypes());
    if (panel->runModal() != kit::PanelOKButton || panel->filename().empty()) return false;
    return showImageFile(panel->filename());
}

// ---- Choosing the picture ---------------------------------------------------------------------

kit::Image* TracerControl::imageForDoc(DocumentVellix* document) {
    // Without a document or canvas only the trace window's picture is left to choose from.
    GraphicViewTamberDesign* canvas = document ? document->canvas() : nullptr;
    if (canvas) {
        const GraphicList& selection = canvas->selectedGraphics();
        // Exactly one graphic must be selected. If it is not traceable or holds no picture, the
        // search goes on to the background instead of failing.
        if (selection.size() == 1 && canBeTraced(selection.front().get()))
            if (auto* image = dynamic_cast<Image*>(selection.front().get()); image && image->image()) return image->image();
        if (canvas->backgroundImageVisible())
            if (auto* image = dynamic_cast<Image*>(canvas->templateImage()); image && image->image()) return image->image();
    }
    // Null when no file was ever shown. The pointer is borrowed from its holder in all three
    // cases.
    return windowImage_.get();
}

bool TracerControl::hasImageForDoc(DocumentVellix* document) { return imageForDoc(document) != nullptr; }

kit::Ref<kit::Bitmap> TracerControl::getBitMapFrom(kit::Image* image) {
    try {
        kit::Bitmap* rendering = image ? image->rendering() : nullptr;
        if (!rendering) return nullptr;
        QImage gray(rendering->image().size(), QImage::Format_ARGB32_Premultiplied);
        // The white ground makes transparent pixels come out white in the gray bitmap; on an empty
        // buffer they would turn black.
        gray.fill(Qt::white);
        QPainter painter(&gray);
        painter.drawImage(0, 0, rendering->image());
        // Painting has to end before the image is converted.
        painter.end();
        return kit::make<kit::Bitmap>(gray.convertToFormat(QImage::Format_Grayscale8));
    } catch (const std::exception&) {
        std::fprintf(stderr, "troubles in getBitMapFrom: Autotrace\n");
        // Null is an ordinary result here: doTrace answers it with the "Bad Image" alert.
        return nullptr;
    }
}

// ---- Tracing ------------------------------------------------------------------------------------

void TracerControl::autoTrace(kit::Object*) { controlPanel_->makeKeyAndOrderFront(); }

void TracerControl::doTraceAction(kit::Object*) {
    document_ = FileOpening::topDocument();
    doTrace();
}

void TracerControl::traceTIFFIn(DocumentVellix* document) {
    // The panel is brought forward without being made key, unlike in autoTrace.
    controlPanel_->orderFront();
    document_ = document;
    doTrace();
}

bool TracerControl::doTrace() {
    // The file panel appears only when there is no picture at all. Cancelling it returns true, so
    // true does not mean that anything was traced; false is kept for a picture without a usable
    // bitmap.
    if (!hasImageForDoc(document_) && !openImage(nullptr)) return true;
    // Asked again because openImage may just have supplied the trace window's picture.
    kit::Image* image = imageForDoc(document_);
    kit::Ref<kit::Bitmap> bitmap;
    if (image) {
        // Three sources in turn: the best representation, then the others from last to first until
        // one has a bitmap, and finally the picture redrawn in gray.
        if (auto* best = dynamic_cast<kit::BitmapImageRep*>(image->bestRepresentation())) bitmap = best->bitmap();
        const auto& reps = image->representations();
        for (auto it = reps.rbegin(); !bitmap && it != reps.rend(); ++it)
            if (auto* rep = dynamic_cast<kit::BitmapImageRep*>(it->get())) bitmap = rep->bitmap();
        if (!bitmap || bitmap->isNull()) bitmap = getBitMapFrom(image);
    }
    if (!bitmap || bitmap->isNull()) {
        kit::runAlert(kit::localized("Pellum", "Bad Image"),
                      kit::localized("Pellum", "Cannot load bitmap from the image. Try another image."),
                      kit::localized("tamberLib", "OK"));
        return false;
    }
    // The graphics of the previous trace stay readable through glist() until this point.
    glist_.clear();
    pList_.clear();
    // The monitor must exist before tracing starts, because percentageDone consults it during the
    // run.
    timeMonitor_ = TimeMonitor::newMonitor();
    timeMonitor_->setWindowTitle(kit::localized("Pellum", "AutoTrace In Progress..."));
    timeMonitor_->beginTiming(this);
    // Declared out here so that it outlives samples, which is built with its address, until
    // tracing has finished.
    QImage keep;
    const TraceSamples samples = TraceSamples::of(bitmap->image(), &keep);
    // The angle is handed over in radians: a slider value of 45 becomes about 0.785. The path
    // callbacks below run during this call and fill glist_.
    const bool traced = TracerGuts::instance()->traceImageRepMarginCurveMarginFillItForOwner(
        samples, float(maxAngleVariationSlider_->value()) * kDegreesToRadians, float(minArcHeightSlider_->value()),
        fillSwitch_->isChecked(), *this);
    GraphicViewTamberDesign* canvas = document_ ? document_->canvas() : nullptr;
    if (traced && !glist_.empty() && canvas) {
        auto change = kit::make<CreateGraphicsListChange>(canvas, glist_);
        // The change is opened before the graphics are added and closed after the inspector is
        // updated, so that the whole trace is one step however many paths it has.
        change->startChangeIn(canvas);
        canvas->addGraphicsToCenter(glist_);
        canvas->updateInspector();
        change->endChange();
    }
    // Stored even when nothing was added to the page; loadNib reads both values back when the
    // panel is next built.
    TBWriteDefaultIntValue("AutotraceMaxVariation", maxAngleVariationSlider_->value());
    TBWriteDefaultIntValue("AutotraceMinCurveHeight", minArcHeightSlider_->value());
    timeMonitor_->endTiming(this);
    timeMonitor_ = nullptr;
    pList_.clear();
    return true;
}

// Passes the monitor's answer on to the tracer. With no monitor it returns true, so a run outside
// doTrace is not held up.
bool TracerControl::percentageDone(float fraction) { return !timeMonitor_ || timeMonitor_->percentageDone(fraction); }

// Starts a path and drops the points of the one before; endPath leaves them in pList_. The
// operation codes used here are 1 for a move, 3 for a line and 5 for a curve.
void TracerControl::moveTo(float x, float y) {
    const float p[6] = {x, y, kUnused, kUnused, kUnused, kUnused};
    pList_.clear();
    pList_.push_back(kit::make<PointOp>(std::int8_t(1), p));
}

void TracerControl::lineTo(float x, float y) {
    const float p[6] = {x, y, kUnused, kUnused, kUnused, kUnused};
    pList_.push_back(kit::make<PointOp>(std::int8_t(3), p));
}

void TracerControl::curveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    const float p[6] = {x1, y1, x2, y2, x3, y3};
    pList_.push_back(kit::make<PointOp>(std::int8_t(5), p));
}

// The gray of 0 passed here and in the next function has no effect, since endPath reads it only
// when filling.
void TracerControl::stroke() { endPath(false, false, 0); }
void TracerControl::closePathAndStroke() { endPath(true, false, 0); }
// The stroke gray is ignored; only the fill gray reaches the graphic.
void TracerControl::closePathAndStrokeWithGrayAndFillWithGray(float, float fillGray) { endPath(true, true, fillGray); }

// Makes one graphic from the gathered points. Operations 1, 3, 5 give an MPolyBez, because a
// single curve is enough, while 1, 3, 3 give an MPolyLine. A path that refuses its points is
// dropped and the trace goes on.
void TracerControl::endPath(bool closed, bool fill, float gray) {
    // A move alone draws nothing, so at least one further point is required.
    if (pList_.size() <= 1) return;
    bool curved = false;
    // Starts at 1 because the first entry is the move.
    for (std::size_t i = 1; i < pList_.size(); ++i) curved |= pList_[i]->operation() == 5;
    kit::Ref<Graphic> graphic;
    if (curved) {
        auto path = Graphic::newGraphic<MPolyBez>();
        if (!path->initPointsList(pList_)) return;
        graphic = path;
    } else {
        auto path = Graphic::newGraphic<MPolyLine>();
        if (!path->initPointsList(pList_)) return;
        graphic = path;
    }
    auto* poly = dynamic_cast<MPoly*>(graphic.get());
    if (fill) {
        graphic->setFill(2);
        // Opaque, from 0 for black to 1 for white.
        kit::Ref<kit::Color> colour = kit::Color::colorWithCalibratedWhite(gray, 1.0f);
        graphic->changeColor(colour.get());
    }
    graphic->changeClosePath(closed);
    // Paths that fail their own size test are left out, so such specks never reach the page.
    if (poly && !poly->bigEnough()) return;
    graphic->deselect();
    glist_.push_back(graphic);
}

}  // namespace pellum
