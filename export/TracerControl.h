// TracerControl: the AutoTrace panel. It picks the picture to trace (the one selected
// image at its natural size, else the page's shown background picture, else the picture
// of its own trace window), traces its bitmap with TracerGuts under a progress panel with
// Stop, and puts every path it reports on the page as one "Autotrace" step.
#pragma once

#include <QPointer>
#include <string>
#include <vector>

#include "canvas/GraphicView.h"
#include "export/TracerGuts.h"
#include "paths/PointOp.h"
#include "platform/appkit/Panel.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;

namespace pellum {

class DocumentVellix;
class Graphic;
class TimeMonitor;

// Whether a graphic is traced as the selection: only an image at its natural size.
bool canBeTraced(const Graphic* graphic);

class TracerControl : public kit::Object, public TracerOwner, public kit::WindowDelegate {
    KIT_CLASS(TracerControl)
public:
    // The controller, its panel made on first use.
    static TracerControl* instance();
    TracerControl();
    ~TracerControl() override;

    // The menu command: the panel comes to the front as the key window.
    void autoTrace(kit::Object* sender = nullptr);
    // The Trace button: the top document is traced.
    void doTraceAction(kit::Object* sender = nullptr);
    // The service: the panel comes forward and the document is traced.
    void traceTIFFIn(DocumentVellix* document);
    // Traces the document's picture; NO when no bitmap could be had.
    bool doTrace();
    // Asks for a picture file and shows it in the trace window; NO on Cancel or a file that
    // cannot be read.
    bool openImage(kit::Object* sender = nullptr);
    // Shows the picture of the file in the trace window; NO when it cannot be read.
    bool showImageFile(const std::string& path);
    void cancel(kit::Object* sender = nullptr);

    bool hasImageForDoc(DocumentVellix* document);
    kit::Image* imageForDoc(DocumentVellix* document);
    // The picture drawn on white into an 8-bit gray bitmap.
    kit::Ref<kit::Bitmap> getBitMapFrom(kit::Image* image);

    // TracerOwner
    void moveTo(float x, float y) override;
    void lineTo(float x, float y) override;
    void curveTo(float x1, float y1, float x2, float y2, float x3, float y3) override;
    void stroke() override;
    void closePathAndStroke() override;
    void closePathAndStrokeWithGrayAndFillWithGray(float strokeGray, float fillGray) override;
    bool percentageDone(float fraction) override;

    // WindowDelegate (the trace window)
    bool windowShouldClose(kit::Window* window) override;
    std::optional<kit::Size> windowWillResizeToSize(kit::Window* window, kit::Size size) override;

    kit::Panel* controlPanel() const { return controlPanel_.get(); }
    kit::Window* tiffWindow() const { return tiffWindow_.get(); }
    QSlider* minArcHeightSlider() const { return minArcHeightSlider_; }
    QSlider* maxAngleVariationSlider() const { return maxAngleVariationSlider_; }
    QCheckBox* fillSwitch() const { return fillSwitch_; }
    QPushButton* openImageButton() const { return openImageButton_; }
    QPushButton* doTraceCell() const { return doTraceCell_; }
    TimeMonitor* timeMonitor() const { return timeMonitor_.get(); }
    kit::Image* windowImage() const { return windowImage_.get(); }
    // The largest frame of the trace window: its picture and scrollers.
    kit::Size maxWindowSize() const { return maxWindowSize_; }
    // The graphics of the last trace.
    const GraphicList& glist() const { return glist_; }

private:
    void loadNib();
    void buildTraceWindow();
    void updateOutputWindowSize();
    void endPath(bool closed, bool fill, float gray);

    kit::Ref<kit::Panel> controlPanel_;
    QSlider* minArcHeightSlider_ = nullptr;
    QSlider* maxAngleVariationSlider_ = nullptr;
    QCheckBox* fillSwitch_ = nullptr;
    QPushButton* openImageButton_ = nullptr;
    QPushButton* doTraceCell_ = nullptr;
    kit::Ref<kit::Window> tiffWindow_;
    QScrollArea* tiffView_ = nullptr;
    QLabel* tiffPicture_ = nullptr;
    kit::Ref<kit::Image> windowImage_;
    kit::Size maxWindowSize_;
    kit::Ref<TimeMonitor> timeMonitor_;
    DocumentVellix* document_ = nullptr;
    GraphicList glist_;
    std::vector<kit::Ref<PointOp>> pList_;
};

}  // namespace pellum
