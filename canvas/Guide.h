// Guide: a horizontal or vertical line across a page that graphics snap to. It knows
// where it lies, how long it is drawn, how it is hit (two knobs near the page edges),
// how it draws itself and how it is archived ("ffc": location, length, isVertical).
#pragma once

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

namespace pellum {

class Guide : public kit::Object, public kit::Coding {
    KIT_CLASS(Guide)
public:
    Guide() = default;
    Guide(float location, float length, bool isVertical) { initLocationLengthIsVertical(location, length, isVertical); }
    Guide* initLocationLengthIsVertical(float location, float length, bool isVertical);

    float location() const { return location_; }
    float length() const { return length_; }
    bool isVertical() const { return isVertical_; }
    // The length follows the page: its height for a vertical guide, its width otherwise.
    void updateSize(const kit::Size* size);
    void moveGuideTo(kit::Point p);
    // Within 7 points of the guide across its axis.
    bool graphicIsNear(kit::Point p) const;
    // One of the two knob squares: 12 points from the page's start edge, or from its far
    // edge with left set.
    Guide* getKnobRectLeft(kit::Rect* r, bool left) const;
    bool hitGuideInView(kit::Point p) const;
    bool drawInRect(const kit::Rect& r) const;

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    float location_ = 0;
    float length_ = 0;
    bool isVertical_ = false;
};

}  // namespace pellum
