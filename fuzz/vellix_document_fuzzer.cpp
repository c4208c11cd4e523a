// Reads arbitrary bytes as a document of the older product and turns its pages into
// document pages on its paper, as opening one does, then caches and draws each page:
// every input ends in pages or a clear error, and what it costs stays bounded.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "app/DocumentPackage.h"
#include "app/DocumentVellix.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/PatternLibrary.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

// Patterns a page carries are not entered into the library (which writes files).
void fuzz::setUp() { pellum::PatternLibrary::setShared(nullptr); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::readInput(data, size, [](kit::Unarchiver& coder) {
        pellum::DocumentContents doc;
        try {
            doc = pellum::decodeDocument(coder);
        } catch (const std::exception&) {
            return;
        }
        pellum::DocumentVellix::convertV1Contents(doc);
        for (auto& page : doc.pages)
            if (page) page->cacheAndUpdateLinks(page->bounds(), false);
    });
}
