// Pastes arbitrary bytes offered as the program's own pasteboard type into a page and
// copies the result again: every input pastes graphics or nothing, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <unistd.h>

#include "FuzzSupport.h"
#include "canvas/GraphicView.h"
#include "canvas/PasteboardTypes.h"
#include "platform/appkit/Pasteboard.h"

// A damaged archive may stop inside a cycle of owning references; those objects are
// never freed (reference counting), so leak checks would report every such input.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::Pasteboard* pb = kit::Pasteboard::named("fuzz");
    pb->setForeignData({{pellum::VellixPBType, kit::Pasteboard::Bytes(data, data + size)}});
    pellum::GraphicView view(kit::Rect(0, 0, 612, 792));
    if (auto pasted = view.pasteFromPasteboard(pb)) {
        view.moveSlistIntoBounds();
        (void)view.copySelection();
    }
    return 0;
}
