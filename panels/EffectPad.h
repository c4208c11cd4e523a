// EffectPad: the drag pads of the effect panes. A press, the drags and the release make
// one tracking: the pad's pair follows the mouse, the live marker is drawn over the pad's
// picture, the pane is told while dragging and once at the release. Pad coordinates
// have the origin at the lower left, y up; the pictures draw through a PainterContext.
#pragma once

#include <QWidget>

#include "platform/foundation/Geometry.h"

namespace kit {
class PSContext;
}

namespace pellum {

class EffectPad : public QWidget {
public:
    explicit EffectPad(QWidget* parent = nullptr);
    ~EffectPad() override;
    QSize sizeHint() const override { return {180, 124}; }
    bool isTracking() const { return tracking_; }

    static constexpr float lightGray = 2.0f / 3, darkGray = 1.0f / 3;

protected:
    // The pair for a position of the mouse (pad coordinates).
    virtual kit::Point valueAt(float px, float py) const = 0;
    // The pad takes the pair (no one is told).
    virtual void store(kit::Point v) = 0;
    // Command-click: YES when the pad resets (and reports) itself.
    virtual bool resetOnCommand() { return false; }
    virtual void tellMoving(kit::Point v) { (void)v; }
    virtual void tellDone(kit::Point v) = 0;
    // The picture over the bounds.
    virtual void drawPicture(kit::PSContext& ctx) = 0;
    // The live marker for the mouse at (px, py), the origin at the pad's centre, in the
    // tracking grey with the thinnest line.
    virtual void drawLive(kit::PSContext& ctx, float px, float py) { (void)ctx; (void)px; (void)py; }
    virtual float trackingGray() const { return lightGray; }

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

    float w() const { return float(width()); }
    float h() const { return float(height()); }

private:
    kit::Point padPoint(const QPointF& p) const { return {float(p.x()), h() - float(p.y())}; }
    void endTracking();

    bool tracking_ = false;
    bool live_ = false;
    kit::Point last_;
};

// A white bezel over the rectangle: white ground, dark edges top and left, light ones
// bottom and right.
void drawWhiteBezel(kit::PSContext& ctx, float x, float y, float w, float h);

}  // namespace pellum
