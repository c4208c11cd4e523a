// Reads an effect file's data and a text-art record from arbitrary bytes, as opening an
// effect file and a "VXimage" file does, and draws what results once on a painter.
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "paths/MetaGraphic.h"
#include "paths/VXGraphic.h"
#include "platform/graphics/PainterContext.h"

void fuzz::setUp() {}

namespace {

void drawOnce(pellum::Graphic* g) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    kit::PainterContext ctx(&image, 1.0, false);
    kit::ScopedContext focus(&ctx);
    g->draw(kit::Rect());
    ctx.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both readers take every input: an effect file and a "VXimage" file.
    fuzz::readInput(data, size, [](kit::Unarchiver& u) {
        kit::Ref<kit::Object> root = u.decodeObject();
        auto* g = kit::cast<pellum::MetaGraphic>(root.get());
        if (g) drawOnce(g);
    });
    try {
        kit::Ref<pellum::VXGraphic> g = pellum::VXGraphic::newVXGfromVXImageData(kit::Bytes(data, data + size));
        if (g) drawOnce(g.get());
    } catch (const kit::ArchiveError&) {
    }
    return 0;
}
