// Reads arbitrary bytes as a "VXimage" file, as File > Open and Import do: its header
// (the file version) and the text-art record after it; a graphic that results is laid
// out and drawn once.
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "paths/VXGraphic.h"
#include "platform/graphics/PainterContext.h"

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        kit::Ref<pellum::VXGraphic> g = pellum::VXGraphic::newVXGfromVXImageData(kit::Bytes(data, data + size));
        if (!g) return 0;
        g->getReadyToDisplay();
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        kit::PainterContext screen(&image, 1.0, true, 1.0);
        {
            kit::ScopedContext focus(&screen);
            g->draw();
        }
        screen.end();
    } catch (const kit::ArchiveError&) {
    }
    return 0;
}
