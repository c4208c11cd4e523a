/*
 * Turns a value and a proportion into a knob rectangle within the track, and turns drags back into
 * a value. Drawing, hit testing and dragging share the geometry of knobRect. mouseDown stores the
 * part it hit before it runs the action, so the action can read hitPart. A knob drag sets the
 * value here, while a press in the track leaves the new value to the action.
 */
#include "platform/appkit/Scroller.h"

#include <algorithm>

#include "platform/appkit/Window.h"
#include "platform/graphics/PainterContext.h"

namespace kit {

KIT_DEFINE_CLASS(Scroller, View, 0)

namespace {
constexpr float kMinKnob = 16;
}

Scroller::Scroller() : Scroller(Rect(0, 0, 100, Width)) {}

Scroller::Scroller(const Rect& frame) : View(frame) {}

void Scroller::setFloatValueKnobProportion(float value, float proportion) {
    value = std::clamp(value, 0.0f, 1.0f);
    proportion = std::clamp(proportion, 0.0f, 1.0f);
    // Compared after clamping, so repeated input beyond the range asks for no redraw.
    if (value == value_ && proportion == proportion_) return;
    value_ = value;
    proportion_ = proportion;
    setNeedsDisplay(true);
}

Rect Scroller::trackRect() const { return insetRect(bounds(), 1, 1); }

Rect Scroller::knobRect() const {
    if (proportion_ >= 1) return {};
    Rect t = trackRect();
    const float length = isHorizontal() ? t.size.width : t.size.height;
    // A track 100 long with proportion 0.25 has a knob of 25 and 75 to travel, so value 0.4 puts
    // the knob 30 in. The outer min keeps the knob within a track shorter than kMinKnob.
    const float knob = std::min(length, std::max(kMinKnob, proportion_ * length));
    const float travel = value_ * (length - knob);
    if (isHorizontal()) return {t.minX() + travel, t.minY(), knob, t.size.height};
    // Value 0 has the knob at the top.
    return {t.minX(), t.maxY() - knob - travel, t.size.width, knob};
}

Scroller::Part Scroller::testPart(Point p) const {
    Rect k = knobRect();
    if (k.isEmpty() || !mouseInRect(p, bounds(), isFlipped())) return Part::None;
    if (mouseInRect(p, k, isFlipped())) return Part::Knob;
    // A vertical scroller starts at the top, where y is greatest, so a point above the knob comes
    // before it.
    const bool before = isHorizontal() ? p.x < k.minX() : p.y > k.maxY();
    return before ? Part::DecrementPage : Part::IncrementPage;
}

void Scroller::drawRect(const Rect& rect) {
    auto* ctx = dynamic_cast<PainterContext*>(PSContext::current());
    if (!ctx) return;
    (void)rect;
    Rect b = bounds();
    ctx->setgray(0.5f);
    ctx->rectfill(b.origin.x, b.origin.y, b.size.width, b.size.height);
    Rect t = trackRect();
    ctx->setgray(0.8f);
    ctx->rectfill(t.origin.x, t.origin.y, t.size.width, t.size.height);
    Rect k = knobRect();
    if (k.isEmpty()) return;
    ctx->setgray(0.33f);
    ctx->rectfill(k.origin.x, k.origin.y, k.size.width, k.size.height);
    ctx->setgray(0.6f);
    Rect in = insetRect(k, 1, 1);
    ctx->rectfill(in.origin.x, in.origin.y, in.size.width, in.size.height);
}

void Scroller::mouseDown(const Event& event) {
    Point p = convertPointFromView(event.location, nullptr);
    hitPart_ = testPart(p);
    if (hitPart_ == Part::None) return;
    if (hitPart_ != Part::Knob) {
        if (action_) action_(this);
        return;
    }
    Window* w = window();
    if (!w) return;
    const Rect k = knobRect(), t = trackRect();
    const float length = isHorizontal() ? t.size.width : t.size.height;
    const float travel = length - (isHorizontal() ? k.size.width : k.size.height);
    // Where in the knob the press fell, from its leading edge. Keeping this distance through the
    // drag stops the knob from jumping to the pointer.
    const float grab = isHorizontal() ? p.x - k.minX() : k.maxY() - p.y;
    while (auto e = w->nextEvent(TrackingMask)) {
        Point q = convertPointFromView(e->location, nullptr);
        const float at = isHorizontal() ? q.x - grab - t.minX() : t.maxY() - (q.y + grab);
        // May fall outside 0 to 1 when the pointer leaves the track; the setter clamps it.
        const float v = travel > 0 ? at / travel : 0;
        const float before = value_;
        setFloatValueKnobProportion(v, proportion_);
        if (value_ != before && action_) {
            action_(this);
            // The loop shows its own steps.
            w->displayIfNeeded();
        }
        // Tested last, so the place of the release still counts.
        if (e->type == EventType::LeftMouseUp) break;
    }
}

}  // namespace kit
