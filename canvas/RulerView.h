// RulerView: the ruler along one edge of a document's scroll view. It draws ticks and
// numbers in one of four units at the page's zoom, marks what is dragged on the canvas with
// three highlight lines toggled in place, and lets the user drag a guide out onto the page.
// A ruler wider than high is horizontal.
#pragma once

#include <QCursor>
#include <functional>

#include "platform/appkit/View.h"
#include "platform/graphics/Font.h"

namespace kit {
class PainterContext;
}

namespace pellum {

class GraphicViewTamberDesign;

class RulerView : public kit::View {
    KIT_CLASS(RulerView)
public:
    RulerView() : RulerView(kit::Rect(0, 0, 100, width())) {}
    explicit RulerView(const kit::Rect& frame) : RulerView(frame, 1.0f, 0) {}
    RulerView(const kit::Rect& frame, float zoom, int units);

    // Thickness of every ruler.
    static float width() { return 19.0f; }
    // The ruler class as the scroll view makes its rulers.
    static kit::Ref<RulerView> newRuler(const kit::Rect& frame, float zoom, int units) {
        return kit::make<RulerView>(frame, zoom, units);
    }

    bool isHorizontal() const { return frame().size.width > frame().size.height; }
    float zoom() const { return zoom_; }
    int metric() const { return metric_; }
    float interval() const { return interval_; }
    int numTicks() const { return numTicks_; }
    int howManyInText() const { return howManyInText_; }
    const float* tickLengths() const { return array_; }
    float startX() const { return startX_; }
    float descender() const { return descender_; }
    // Whether a vertical ruler counts from its top end.
    bool flipped() const { return flipped_; }
    void setFlipped(bool flag) { flipped_ = flag; }
    bool positionShown() const { return notHidden_; }
    float lastLowPosition() const { return lastlp_; }
    float lastHighPosition() const { return lasthp_; }

    void setMetric(int units);
    void reallySetMetric(int units);
    void setFont(const kit::Ref<kit::Font>& font);
    void synchToZoom(float zoom);
    void redrawRect(const kit::Rect& r);
    void redraw();

    // Position markers for lo..hi (canvas coordinates along the ruler's axis).
    void showPositionHigh(float lo, float hi);
    void hidePosition();
    void updatePosition(float x, float y);
    void doShowPosition(float lo, float hi, bool absolute);

    void drawRect(const kit::Rect& rect) override;
    void mouseDown(const kit::Event& event) override;
    QCursor cursor() const;

    // The canvas of the scroll view the ruler belongs to; null outside one.
    GraphicViewTamberDesign* canvas() const;

private:
    void drawHorizontal(kit::PainterContext* ctx);
    void drawVertical(kit::PainterContext* ctx);
    // Inverts the rectangle (own coordinates) on the window's pixels: twice restores them.
    void toggleRect(kit::PainterContext* ctx, const kit::Rect& r);
    void toggleMarker(kit::PainterContext* ctx, float position, bool absolute);

    kit::Ref<kit::Font> font_;
    float zoom_ = 1.0f;
    float descender_ = 0;
    float startX_ = 19.0f;
    float lastlp_ = -1, lasthp_ = -1, lastmp_ = -1;
    bool flipped_ = false;
    bool notHidden_ = false;
    int metric_ = 0;
    const float* array_ = nullptr;
    float interval_ = 9;
    int numTicks_ = 8;
    int howManyInText_ = 1;
};

}  // namespace pellum
