// Reads paths from arbitrary archive bytes and works every path that comes out: its box,
// drawing, point commands, splitting, reversal, the fit and a second round trip; joined
// paths are drawn, dragged at their ends and moved, then their members worked. Reading
// stops at the first ArchiveError.
#include <QImage>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "app/DefaultsTB.h"
#include "paths/MBezier.h"
#include "paths/MPolyBez.h"
#include "paths/MPolyLine.h"
#include "paths/Path.h"
#include "platform/foundation/Archiver.h"
#include "platform/graphics/PainterContext.h"

namespace {

void work(pellum::MPoly& g) {
    g.updateAllRects();
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        kit::PainterContext ctx(&image, 1.0, true);
        kit::ScopedContext focus(&ctx);
        // Only a path of modest size is drawn: the data may ask for any box.
        const kit::Rect b = g.bounds();
        if (b.size.width < 4096 && b.size.height < 4096) {
            ctx.translate(-b.origin.x, -b.origin.y);
            g.draw(kit::Rect());
        }
        ctx.end();
    }
    if (g.length() > 4096) return;
    std::vector<kit::Ref<pellum::Graphic>> parts;
    g.setActivePoint(g.floatsPerSegment() == 6 ? 6 * (g.length() / 2) + 2 : 2 * (g.length() / 2) + 1);
    if (g.canBeSplit()) g.splitIntoList(parts);
    kit::Bytes again = kit::Archiver::archivedDataWithRootObject(&g);
    kit::Unarchiver::unarchiveObjectWithData(again);
    g.addPoint();
    g.deletePoint();
    g.loosen();
    g.tighten();
    g.collapse();
    g.reversePath();
    if (g.floatsPerSegment() == 2) {
        auto curve = pellum::Graphic::newGraphic<pellum::MBezier>();
        curve->interpolateBezierFrom(g);
    }
}

// A joined path: drawn, hit at its ends, a joint dragged, moved; then its members.
void workChain(pellum::Path& path, int depth) {
    const kit::Rect b = path.bounds();
    if (b.size.width < 4096 && b.size.height < 4096) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        kit::PainterContext ctx(&image, 1.0, true);
        kit::ScopedContext focus(&ctx);
        ctx.translate(-b.origin.x, -b.origin.y);
        path.select();
        path.draw(kit::Rect());
        ctx.end();
    }
    path.select();
    for (kit::Point p : {path.firstPoint(), path.lastPoint()}) {
        int k = path.knobHit(p);
        if (k > 0) path.moveCornerToConstrain(k, {p.x + 3, p.y - 2}, false);
    }
    const kit::Point d = {1, 1};
    path.moveBy(&d);
    path.connectEndsOfGraphics();
    for (const auto& m : path.components()) {
        if (auto* inner = kit::cast<pellum::Path>(m.get()); inner && depth < 8) workChain(*inner, depth + 1);
        else if (auto* poly = kit::cast<pellum::MPoly>(m.get())) work(*poly);
    }
}

}  // namespace

void fuzz::setUp() {
    {
        // The font cache comes first, so that the application goes before it at exit.
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        kit::PainterContext ctx(&probe, 1.0, true);
        ctx.end();
    }
    pellum::DefaultsTB::sharedInstance();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::readInput(data, size, [](kit::Unarchiver& u) {
        while (!u.atEnd()) {
            kit::Ref<kit::Object> o = u.decodeObject();
            if (auto* p = kit::cast<pellum::MPoly>(o)) work(*p);
            else if (auto* chain = kit::cast<pellum::Path>(o)) workChain(*chain, 0);
        }
    });
}
