// Reads arbitrary bytes as a link selection of a small page and as link data, a link
// file and a document's link list: every input finds graphics or nothing, never a crash.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "canvas/GraphicView.h"
#include "canvas/PageLinks.h"
#include "platform/appkit/DataLink.h"
#include "platform/appkit/Pasteboard.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {
pellum::GraphicView* page = nullptr;
}

void fuzz::setUp() {
    page = new pellum::GraphicView(kit::Rect(0, 0, 612, 792));
    for (int i = 0; i < 6; ++i) {
        auto g = kit::make<pellum::Graphic>();
        g->init();
        g->setBounds({float(40 * i), float(30 * i), 20, 10});
        page->insertGraphic(g.get());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    auto selection = kit::make<pellum::DataLinkSelection>(bytes);
    kit::Rect r;
    (void)pellum::GraphicView::getRectForSelection(&r, *selection);
    (void)page->findGraphicInSelection(*selection);
    (void)page->findGraphicsInSelection(*selection);
    if (kit::Ref<kit::DataLink> link = kit::DataLink::fromData(bytes)) {
        (void)page->findGraphicsInSelection(*pellum::fromKitSelection(link->sourceSelection()));
        (void)link->data();
    }
    kit::DataLinkManager manager(nullptr);
    (void)manager.readLinks(bytes);
    kit::Pasteboard* pb = kit::Pasteboard::named("fuzz links");
    pb->setForeignData({{kit::DataLinkListPboardType, bytes}});
    (void)manager.addLinkPreviouslyAt(kit::Selection::described({'1', ' ', '1', 0}), *pb,
                                      kit::Selection::described({'1', ' ', '2', 0}));
    return 0;
}
