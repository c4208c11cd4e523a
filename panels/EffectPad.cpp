/*
 * Tracks a left drag over a small picture and turns the pointer's place into a value. A press only
 * notes the point; each move to a new point stores its value, repaints with the live drawing on
 * top and reports it as moving, and the release stores the last value and reports it as done. The
 * picture, the conversion and the reports come from methods this code calls but leaves to the
 * concrete pad.
 */
#include "panels/EffectPad.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include "app/AppTamberDesign.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

EffectPad::EffectPad(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    // Qt does not erase the background for this widget, so drawPicture has to cover the whole pad.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

EffectPad::~EffectPad() {
    if (tracking_) QGuiApplication::restoreOverrideCursor();
}

void drawWhiteBezel(kit::PSContext& ctx, float x, float y, float w, float h) {
    ctx.gsave();
    ctx.setgray(1);
    ctx.rectfill(x, y, w, h);
    ctx.setgray(EffectPad::darkGray);
    ctx.rectfill(x, y + h - 1, w, 1);
    ctx.rectfill(x, y, 1, h);
    ctx.setgray(EffectPad::lightGray);
    // The light edges start one unit in and stop one short, leaving the corners they share with
    // the dark edges dark.
    ctx.rectfill(x + 1, y, w - 1, 1);
    ctx.rectfill(x + w - 1, y, 1, h - 1);
    ctx.grestore();
}

void EffectPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Flips the y axis so that drawing code works with the origin at the bottom left.
    kit::PainterContext ctx(&p, kit::Matrix(1, 0, 0, -1, 0, height()), true);
    kit::ScopedContext current(&ctx);
    drawPicture(ctx);
    if (tracking_ && live_) {
        ctx.gsave();
        ctx.setgray(trackingGray());
        ctx.setlinewidth(0);
        ctx.translate(w() / 2, h() / 2);
        drawLive(ctx, last_.x, last_.y);
        ctx.grestore();
    }
}

void EffectPad::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // A reset that was handled starts no tracking, so the moves and the release that follow are
    // ignored.
    if ((e->modifiers() & Qt::ControlModifier) && resetOnCommand()) return;
    QGuiApplication::setOverrideCursor(AppTamberDesign::crossCursor());
    tracking_ = true;
    live_ = false;
    last_ = padPoint(e->position());
}

void EffectPad::mouseMoveEvent(QMouseEvent* e) {
    if (!tracking_ || !(e->buttons() & Qt::LeftButton)) return;
    const kit::Point p = padPoint(e->position());
    if (p.x == last_.x && p.y == last_.y) return;
    last_ = p;
    live_ = true;
    const kit::Point v = valueAt(p.x, p.y);
    store(v);
    repaint();
    tellMoving(v);
}

void EffectPad::mouseReleaseEvent(QMouseEvent* e) {
    if (!tracking_ || e->button() != Qt::LeftButton) return;
    // The value of the last place before the release (the press when there was no drag).
    const kit::Point v = valueAt(last_.x, last_.y);
    store(v);
    // Tracking ends first, so the cross cursor is already gone when tellDone runs.
    endTracking();
    tellDone(v);
}

void EffectPad::hideEvent(QHideEvent* e) {
    // Hiding in mid-drag brings no tellDone; the value stored by the last move stays.
    if (tracking_) endTracking();
    QWidget::hideEvent(e);
}

void EffectPad::endTracking() {
    tracking_ = false;
    live_ = false;
    update();
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace pellum
