// Reads a pattern file's data from arbitrary bytes and, when a pattern results, builds
// its procedure and sets it on a painter and on a PostScript writer, as filling with it
// on screen and in print does.
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "panels/Pattern.h"
#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::readInput(data, size, [](kit::Unarchiver& u) {
        // As a pattern file's data is read.
        kit::Ref<pellum::Pattern> p(kit::cast<pellum::Pattern>(u.decodeObject()));
        if (!p) return;
        p->createProcedure();
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        kit::PainterContext screen(&image, 1.0, true, 2.0);
        kit::PSWriter print;
        print.PSInit();
        for (kit::PSContext* ctx : {static_cast<kit::PSContext*>(&screen), static_cast<kit::PSContext*>(&print)}) {
            kit::ScopedContext focus(ctx);
            p->setInitialized(false);
            p->set();
            ctx->rectfill(0, 0, 30, 30);
        }
        screen.end();
    });
}
