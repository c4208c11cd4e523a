// Reads a canvas archive from arbitrary bytes and, when a page results, draws it into its
// page cache and writes it as PostScript: what a stored page makes the program allocate
// and draw stays bounded.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "canvas/GraphicView.h"
#include "canvas/PatternLibrary.h"
#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"

// Patterns a page carries are not entered into the library (which writes files).
void fuzz::setUp() { pellum::PatternLibrary::setShared(nullptr); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::readInput(data, size, [](kit::Unarchiver& u) {
        kit::Ref<kit::Object> root = u.decodeObject();
        auto* page = kit::cast<pellum::GraphicView>(root);
        if (!page) return;
        page->cacheAndUpdateLinks(page->bounds(), false);
        QImage cache = page->cacheImage();
        if (!cache.isNull()) {
            kit::PainterContext screen(&cache, 1.0, true, page->zoom());
            kit::ScopedContext focus(&screen);
            for (auto it = page->glist().rbegin(); it != page->glist().rend(); ++it) (*it)->draw(page->bounds());
            screen.end();
        }
        kit::PSWriter writer;
        writer.PSInit();
        kit::ScopedContext focus(&writer);
        for (auto it = page->glist().rbegin(); it != page->glist().rend(); ++it) (*it)->draw(page->bounds());
    });
}
