/*
 * Records a mouse drag as a chain of points and draws it with PostScript-style calls. createIn()
 * calls startAt() for the first point; appendPoint() then adds a vertex for each new position that
 * reaches moveCornerToConstrain() while the initialized flag is clear. length_ counts the offsets
 * after the start point, so length_ + 1 pairs are in use. bbox_ keeps the extent as recorded and
 * bounds_ the box the line fills now; draw() scales one into the other, so resizing leaves the
 * points alone. The archive holds the length, the bbox and the pairs.
 */
#include "model/Scribble.h"

#include <algorithm>
#include <cmath>

#include "model/CanvasServices.h"
#include "platform/appkit/View.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Scribble, Graphic, 0)

namespace {

// The last point recorded by the free-hand creation in progress (one runs at a time).
kit::Point lastRecorded;

constexpr float kPi = 3.1415f;

}  // namespace

// The corners may come in either order: (5, 8) and (2, 10) give origin (2, 8) and size 3 by 2.
kit::Rect NSRectFromBBox(float x1, float y1, float x2, float y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1)};
}

void Scribble::allocateChunk() {
    // Room is counted from length_, and resize() keeps the entries already there. A new line gets
    // 64 pairs (128 floats); at length_ 64 the arrays grow to 128 pairs.
    const std::size_t n = static_cast<std::size_t>(length_) + 64;
    points_.resize(2 * n, 0.0f);
    userPathOps_.resize(n, OpRlineto);
}

float Scribble::naturalAspectRatio() const {
    if (!isInitialized()) return 0;
    // The recorded extent is used, not the current bounds, so stretching the graphic does not
    // change the ratio. 100 by 50 gives 2; a flat line gives 0.
    const float h = bbox_[3] - bbox_[1];
    return h != 0 ? (bbox_[2] - bbox_[0]) / h : 0;
}

void Scribble::startAt(kit::Point p) {
    // length_ has to be 0 before allocateChunk(), which sizes the arrays from it.
    length_ = 0;
    points_.clear();
    userPathOps_.clear();
    allocateChunk();
    userPathOps_[0] = OpMoveto;
    points_[0] = p.x;
    points_[1] = p.y;
    bbox_ = {p.x, p.y, p.x, p.y};
    lastRecorded = p;
    bounds_ = {p.x, p.y, 0, 0};
}

void Scribble::appendPoint(kit::Point p) {
    ++length_;
    // The new pair goes to index length_, which must stay below capacity(). The second test covers
    // arrays cut by shrinkArrays(): with 5 offsets in 6 entries, the next point makes length_ 6
    // and the room grows to 70.
    if (length_ % 64 == 0 || length_ >= capacity()) allocateChunk();
    // After a start at (10, 10), the point (13, 14) is stored as (3, 4). lastRecorded must still
    // hold the previous point here, so it moves on afterwards.
    points_[2 * length_] = p.x - lastRecorded.x;
    points_[2 * length_ + 1] = p.y - lastRecorded.y;
    lastRecorded = p;
    bbox_[0] = std::min(bbox_[0], p.x);
    bbox_[1] = std::min(bbox_[1], p.y);
    bbox_[2] = std::max(bbox_[2], p.x);
    bbox_[3] = std::max(bbox_[3], p.y);
    bounds_ = NSRectFromBBox(bbox_[0], bbox_[1], bbox_[2], bbox_[3]);
    recalcOuterBounds();
}

void Scribble::shrinkArrays() {
    // One entry more than length_, for the start pair.
    const std::size_t n = static_cast<std::size_t>(length_) + 1;
    points_.resize(2 * n);
    points_.shrink_to_fit();
    userPathOps_.resize(n);
    userPathOps_.shrink_to_fit();
}

void Scribble::freeArrays() {
    // With length_ at 0, draw() returns before it reads points_. bbox_ and bounds_ keep their
    // values, and pair(0) may not be asked for until startAt() has run again.
    points_ = {};
    userPathOps_ = {};
    length_ = 0;
}

int Scribble::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    // Once creation is over a corner drag changes the box through the base class. Before that the
    // corner code and the constraint play no part: the position itself becomes a vertex, and a
    // repeated position is dropped.
    if (isInitialized()) return Graphic::moveCornerToConstrain(code, p, constrain);
    if (p.x != lastRecorded.x || p.y != lastRecorded.y) appendPoint(p);
    return code;
}

bool Scribble::createIn(const kit::Event& event, GraphicCanvas* view) {
    kit::View* cv = view ? view->canvasView() : nullptr;
    kit::Point start = cv ? cv->convertPointFromView(event.location, nullptr) : event.location;
    if (view) start = view->grid(start);
    // The point data must exist before the base class runs, because appendPoint() measures from
    // lastRecorded and widens bbox_.
    startAt(start);
    const bool valid = Graphic::createIn(event, view);
    // Set whatever the base class answered; from here on moveCornerToConstrain() stops adding
    // points.
    gFlags_ |= GFlags::initialized;
    return valid;
}

bool Scribble::draw() {
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    // Either side below 1 is enough to draw nothing, so a perfectly level or upright stroke stays
    // invisible until its box is stretched.
    if (w < 1 || h < 1) return false;
    if (length_ == 0 || capacity() < length_ + 1) return true;

    // Map bbox onto the bounds.
    const float bw = bbox_[2] - bbox_[0], bh = bbox_[3] - bbox_[1];
    // A bbox from x 10 to 60 shown in a box at x 200, 100 wide, gives sx 2 and tx 180, so 10 lands
    // on 200 and 60 on 300. A flat side uses scale 1 to avoid dividing by zero.
    const float sx = bw != 0 ? w / bw : 1, sy = bh != 0 ? h / bh : 1;
    const float tx = x - sx * bbox_[0], ty = y - sy * bbox_[1];
    const bool filled = isFilled(), framed = isFramed();
    const bool turned = rotation_ != 0;
    const float cx = x + w / 2, cy = y + h / 2;

    auto path = [this]() {
        kit::PSnewpath();
        for (int i = 0; i <= length_; ++i) {
            const float px = points_[2 * i], py = points_[2 * i + 1];
            if (i == 0) kit::PSmoveto(px, py);
            else kit::PSrlineto(px, py);
        }
    };

    kit::PSgsave();
    if (turned) {
        kit::PStranslate(cx, cy);
        kit::PSrotate(rotation_);
        kit::PStranslate(-cx, -cy);
    }
    kit::PStranslate(tx, ty);
    kit::PSscale(sx, sy);
    if (filled) {
        if (framed) kit::PSgsave();
        path();
        if (gFlags_ & GFlags::eofill) kit::PSeofill();
        else kit::PSfill();
        if (framed) kit::PSgrestore();
    }
    if (!filled || framed) {
        if (filled) kit::PSsetgray(0);
        // Painting uses up the current path, so the outline needs it built again after a fill.
        path();
        kit::PSstroke();
    }
    kit::PSgrestore();

    const int arrows = lineArrow();
    if (!filled && arrows != 0) {
        auto mapped = [&](kit::Point p) { return kit::Point{tx + sx * p.x, ty + sy * p.y}; };
        auto head = [&](kit::Point tip, kit::Point from) {
            // The offsets are scaled before the angle is taken, so the head follows the line as
            // stretched, not as recorded.
            const float a = std::atan2((tip.y - from.y) * sy, (tip.x - from.x) * sx) * 180 / kPi;
            const kit::Point at = mapped(tip);
            kit::PSgsave();
            kit::PSArrow(at.x, at.y, a);
            kit::PSgrestore();
        };
        // The direction is taken from the first point at least 7 units from the tip, measured
        // after scaling, so tiny jitters at the end of the stroke do not turn the head. If no
        // point is that far, the last one tried serves.
        auto far = [&](kit::Point tip, kit::Point p) {
            return std::hypot((p.x - tip.x) * sx, (p.y - tip.y) * sy) >= 7;
        };
        if (arrows & 1) {
            const kit::Point start = pair(0);
            kit::Point p = start;
            for (int i = 1; i <= length_; ++i) {
                p.x += points_[2 * i];
                p.y += points_[2 * i + 1];
                if (far(start, p)) break;
            }
            head(start, p);
        }
        if (arrows & 2) {
            // Summing all pairs gives the end point, and subtracting offsets walks back from it:
            // (10, 10), (3, 4), (5, 0) end at (18, 14), and one step back is (13, 14).
            kit::Point end{0, 0};
            for (int i = 0; i <= length_; ++i) {
                end.x += points_[2 * i];
                end.y += points_[2 * i + 1];
            }
            kit::Point p = end;
            for (int i = length_; i >= 1; --i) {
                p.x -= points_[2 * i];
                p.y -= points_[2 * i + 1];
                if (far(end, p)) break;
            }
            head(end, p);
        }
    }
    // Rotated graphics leave the system at their centre, turned, for their handles.
    if (turned) {
        kit::PStranslate(cx, cy);
        kit::PSrotate(rotation_);
    }
    return true;
}

void Scribble::encodeWithCoder(kit::Archiver& coder) const {
    Graphic::encodeWithCoder(coder);
    coder.encode("iffff", length_, bbox_[0], bbox_[1], bbox_[2], bbox_[3]);
    // A scribble that has not tracked yet has no points: its pairs are written as zeros.
    auto at = [&](std::size_t i) { return i < points_.size() ? points_[i] : 0.0f; };
    for (int i = 0; i <= length_; ++i) {
        coder.encode("f", at(2 * std::size_t(i)));
        coder.encode("f", at(2 * std::size_t(i) + 1));
    }
}

void Scribble::initWithCoder(kit::Unarchiver& coder) {
    Graphic::initWithCoder(coder);
    int n = 0;
    coder.decode("iffff", &n, &bbox_[0], &bbox_[1], &bbox_[2], &bbox_[3]);
    // Refused before the conversion to an unsigned count, where a negative length would turn into
    // a huge one.
    if (n < 0) coder.fail("a free-hand line with a negative length (" + std::to_string(n) + ")");
    const std::size_t pairs = static_cast<std::size_t>(n) + 1;
    // Checked before the arrays are allocated, so a damaged count does not lead to a huge request.
    // A length of 3 means 4 pairs, or 8 floats.
    coder.checkCount(2 * pairs, sizeof(float));
    length_ = n;
    points_.assign(2 * pairs, 0.0f);
    // The operators are not in the archive; they follow from the position, a move first and
    // relative lines after it.
    userPathOps_.assign(pairs, OpRlineto);
    userPathOps_[0] = OpMoveto;
    for (std::size_t i = 0; i < 2 * pairs; ++i) coder.decode("f", &points_[i]);
}

}  // namespace pellum
