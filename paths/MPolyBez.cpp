// MPolyBez: per-segment operators, their commands and drawing, the constructors of the
// tracer, the join and the glyph outlines, and the archive.
#include "paths/MPolyBez.h"

#include <algorithm>
#include <cmath>

#include "paths/PointOp.h"
#include "platform/foundation/Localized.h"

namespace pellum {

// Keeps a path whose segments can each be a line or a curve. Point i takes six floats: in-handle
// at 6i, anchor at 6i + 2, out-handle at 6i + 4, so a point without handles repeats its anchor.
// ops_[i] belongs to the segment that ends at point i, and ops_[0] has no segment. Drawing, arrow
// angles and the archive all read these two arrays in step, so code that changes length_ must keep
// both covering points 0 to length_.
KIT_DEFINE_ARCHIVABLE_CLASS(MPolyBez, MBezier, 420)

void MPolyBez::initialize() { classObject().setVersion(420); }

MPolyBez::MPolyBez() { initialize(); }

MPolyBez* MPolyBez::init() {
    curveClose_ = true;
    MBezier::init();
    return this;
}

const kit::Class& MPolyBez::plainGraphic() const {
    if (const kit::Class* c = kit::Class::named("MPolyLine")) return *c;
    return MBezier::plainGraphic();
}

std::string MPolyBez::title() const { return kit::localized("tamberLib", "Poly Spline"); }

bool MPolyBez::isCurvePoint(int i) const {
    return i >= 1 && std::size_t(i) < ops_.size() && ops_[std::size_t(i)] == OpCurveto;
}

// With true, each call swaps curved and straight closing before the base class sees the flag. With
// false, the kind of closing is kept.
void MPolyBez::changeClosePath(bool flag) {
    if (flag) curveClose_ = !curveClose_;
    MBezier::changeClosePath(flag);
}

void MPolyBez::drawPath() {
    if (points_.size() < storedFloats() || ops_.size() < std::size_t(length_) + 1) return;
    if (length_ == 0) {
        drawFirstPoint();
        return;
    }
    const PathOut path;
    path.moveto(pt(2)[0], pt(2)[1]);
    // Segment i: out-handle of point i - 1, in-handle and anchor of point i, one after another.
    path.curvesTo(pt(4), length_, ops_.data() + 1, OpCurveto);
    if (closePath()) {
        if (curveClose_) {
            // The closing curve leaves by the last point's out-handle and arrives by the first
            // point's in-handle. With length_ 2 these are at 16 and 0.
            const float *o = pt(6 * length_ + 4), *n = pt(0), *a = pt(2);
            path.curveto(o[0], o[1], n[0], n[1], a[0], a[1]);
        } else {
            path.closepath();
        }
    }
}

void MPolyBez::drawHandles() {
    // Dividing by the zoom offsets the magnification: a knob height of 6 gives 6 at zoom 0.5, and
    // the floor of 2 applies at zoom 2.
    drawBezierHandles(std::max(2.0f, std::ceil(KNOB_HEIGHT / (2 * currentZoom()))));
}

void MPolyBez::collapse() {
    MBezier::collapse();
    if (activePoint_ != 0 && !isFirstPoint(activePoint_)) {
        const int i = cornerForPoint(activePoint_);
        // Only the segment arriving at the active point becomes a line; the one leaving it has its
        // operator at i + 1.
        if (i >= 1 && i <= length_ && std::size_t(i) < ops_.size()) ops_[std::size_t(i)] = OpLineto;
    }
}

void MPolyBez::loosen() {
    MBezier::loosen();
    if (activePoint_ != 0 && !isFirstPoint(activePoint_)) {
        const int i = cornerForPoint(activePoint_);
        if (i >= 1 && i <= length_ && std::size_t(i) < ops_.size()) ops_[std::size_t(i)] = OpCurveto;
    }
}

void MPolyBez::tighten() { MBezier::tighten(); }

float MPolyBez::arrowAngle(int end) const {
    if (length_ < 1 || points_.size() < storedFloats() || ops_.size() < std::size_t(length_) + 1) return 0;
    // A curve takes its direction from the point's own handle, a line from the neighbour's facing
    // handle. With length_ 2 the far end reads index 12 for a curve and 10 for a line.
    if (end == 0) return angleFrom(pt(2), ops_[1] == OpCurveto ? pt(4) : pt(6));
    const int n = length_;
    return angleFrom(pt(6 * n + 2), ops_[std::size_t(n)] == OpCurveto ? pt(6 * n) : pt(6 * n - 2));
}

void MPolyBez::becomeLike(const Graphic* other) {
    if (!other) return;
    MBezier::becomeLike(other);
    const auto* p = kit::cast<MPolyBez>(const_cast<Graphic*>(other));
    // A source of another class has no closing kind to copy, so closing becomes curved.
    curveClose_ = p ? p->curveClose() : true;
}

// Takes the value index of an anchor (2, 8, 14...) and mirrors its out-handle through it into the
// in-handle, rounded to whole units: anchor 10 and out-handle 14 give 6.
void MPolyBez::setFirstCpOf(int code) {
    if (code < 2 || std::size_t(code) + 4 > points_.size() || (code - 2) % 6 != 0) return;
    float* a = pt(code);
    a[-2] = std::floor(2 * a[0] - a[2] + 0.5f);
    a[-1] = std::floor(2 * a[1] - a[3] + 0.5f);
}

MPolyBez* MPolyBez::initWithPointsOpsLengthOrigin(std::vector<float> points, std::vector<std::uint8_t> ops,
                                                  int length, float x, float y) {
    init();
    if (length < 0) length = 0;
    length_ = length;
    points_ = std::move(points);
    ops_ = std::move(ops);
    ensurePoint(length_);
    if (!ops_.empty()) ops_[0] = OpMoveto;
    translate2_ = {x, y};
    updateAllRects();
    g2Flags_ |= G2Flags::closepath;
    // Must follow init(), which turns curved closing on.
    curveClose_ = false;
    return this;
}

MPolyBez* MPolyBez::initPointsList(const std::vector<kit::Ref<PointOp>>& list) {
    if (list.empty() || !list.front()) return nullptr;
    MetaGraphic::init();
    curveClose_ = false;
    length_ = int(list.size()) - 1;
    allocateFresh();
    // The first entry's leading pair becomes the origin, and every copied pair is stored relative
    // to it.
    translate2_ = {list.front()->points()[0], list.front()->points()[1]};
    gFlags_ |= GFlags::initialized;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        const float* s = list[i]->points();
        float* p = pt(int(6 * i));
        ops_[i] = std::uint8_t(list[i]->operation());
        if (list[i]->operation() == OpCurveto) {
            for (int k = 0; k < 6; k += 2) {
                p[k] = s[k] - translate2_.x;
                p[k + 1] = s[k + 1] - translate2_.y;
            }
        } else {
            // Without a curve all three pairs get the same place: (130, 90) with origin (100, 50)
            // is stored as (30, 40) three times.
            for (int k = 0; k < 6; k += 2) {
                p[k] = s[0] - translate2_.x;
                p[k + 1] = s[1] - translate2_.y;
            }
        }
    }
    ops_[0] = OpMoveto;
    updateAllRects();
    return this;
}

MPolyBez* MPolyBez::initFromFirstSecond(const MPoly* g1, const MPoly* g2) {
    if (!g1 || !g2 || g1->capacity() < g1->length() + 1 || g2->capacity() < g2->length() + 1) return nullptr;
    const int L1 = g1->length(), L2 = g2->length();
    init();
    becomeLike(g1);
    // Lengths count segments, so joining adds one: lengths 2 and 3 hold 3 + 4 points, giving
    // length 6 with the joining segment at index 3.
    length_ = L1 + L2 + 1;
    allocateFresh();
    const bool b1 = g1->floatsPerSegment() == 6, b2 = g2->floatsPerSegment() == 6;
    for (int i = 1; i <= L1; ++i) ops_[std::size_t(i)] = g1->userPathOps()[i];
    for (int j = 1; j <= L2; ++j) ops_[std::size_t(L1 + 1 + j)] = g2->userPathOps()[j];
    ops_[0] = OpMoveto;
    // The joint is a line only when neither path stores handles.
    ops_[std::size_t(L1) + 1] = (!b1 && !b2) ? OpLineto : OpCurveto;
    auto copyFrom = [&](const MPoly* g, bool bezier, int count, int first) {
        // Shifts points from their own path's origin to this one's: origins at x 50 and 20 move an
        // x of 5 to 35.
        const float dx = g->translation().x - translate2_.x, dy = g->translation().y - translate2_.y;
        for (int i = 0; i < count; ++i) {
            float* p = pt(6 * (first + i));
            const float* s = g->points() + (bezier ? 6 * i : 2 * i);
            for (int k = 0; k < 6; k += 2) {
                p[k] = (bezier ? s[k] : s[0]) + dx;
                p[k + 1] = (bezier ? s[k + 1] : s[1]) + dy;
            }
        }
    };
    copyFrom(g1, b1, L1 + 1, 0);
    copyFrom(g2, b2, L2 + 1, L1 + 1);
    updateAllRects();
    // The first path's counts over both paths' elements.
    keepDrawingCost();
    return this;
}

void MPolyBez::encodeWithCoder(kit::Archiver& coder) const {
    MBezier::encodeWithCoder(coder);
    const std::int8_t cc = curveClose_ ? 1 : 0;
    coder.encode("c", cc);
    // No count is written, because the reader takes length_ from the base class's data. The order
    // here must match initWithCoder.
    for (int i = 0; i <= length_; ++i) {
        const std::int8_t op = std::size_t(i) < ops_.size() ? std::int8_t(ops_[std::size_t(i)]) : std::int8_t(OpCurveto);
        coder.encode("c", op);
    }
}

void MPolyBez::initWithCoder(kit::Unarchiver& coder) {
    MBezier::initWithCoder(coder);
    std::int8_t cc = 0;
    coder.decode("c", &cc);
    curveClose_ = cc != 0;
    try {
        // Checks the length against the remaining data before ensurePoint allocates for it.
        coder.checkCount(std::size_t(length_) + 1, 1);
    } catch (const kit::ArchiveError& e) {
        coder.fail(std::string("MPolyBez: the operators do not fit in the data (") + e.what() + ")");
    }
    ensurePoint(length_);
    for (int i = 0; i <= length_; ++i) {
        std::int8_t op = 0;
        coder.decode("c", &op);
        ops_[std::size_t(i)] = std::uint8_t(op);
    }
    ops_[0] = OpMoveto;
}

}  // namespace pellum
