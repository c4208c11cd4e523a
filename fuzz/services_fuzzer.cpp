// Takes arbitrary bytes as a service request's data: the first byte picks the type it is
// offered as, the rest is the data. Text types make a text block on a page, or (the
// rich-text-to-HTML service) the text graphic's HTML; the others are read back into a page
// as a service's result. Every input places graphics or nothing, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "canvas/GraphicView.h"
#include "canvas/PageHtmlRecord.h"
#include "canvas/PasteboardTypes.h"
#include "export/TextToHTML.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Pasteboard.h"

// A damaged archive may stop inside a cycle of owning references; those objects are
// never freed (reference counting), so leak checks would report every such input.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {
std::vector<std::string> types;
}

void fuzz::setUp() {
    types = {"text/rtf", "text/plain", "text/tab-separated-values", pellum::VellixPBType, "application/postscript"};
    for (const auto& t : pellum::imagePasteboardTypes()) types.push_back(t);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kit::Pasteboard::maxDataSize) return 0;
    // The high bit: ConvertRTFToHTML of the RTF or plain text.
    const std::size_t pick = (data[0] & 0x7F) % types.size();
    kit::Bytes bytes(data + 1, data + size);
    pellum::GraphicView view(kit::Rect(0, 0, 612, 792));
    if (data[0] & 0x80) {
        std::string text(bytes.begin(), bytes.end());
        auto graphic = kit::make<pellum::TextGraphic>();
        if (!graphic->initFromDataIn(&text, &view)) return 0;
        static kit::Ref<pellum::PageHtmlRecord> record = pellum::defaultPageRecord();
        pellum::TextToHTML::HTMLForTextGraphicInPRecordForForView(graphic.get(), std::string(), record.get(), nullptr,
                                                                 nullptr);
        return 0;
    }
    const std::string& type = types[pick];
    if (pick < 3) {
        std::string text(bytes.begin(), bytes.end());
        auto graphic = kit::make<pellum::TextGraphic>();
        if (graphic->initFromDataIn(&text, &view)) view.insertGraphic(graphic.get());
        return 0;
    }
    kit::Pasteboard* pb = kit::Pasteboard::named("fuzz services");
    pb->setForeignData({{type, bytes}});
    view.readSelectionFromPasteboard(pb);
    return 0;
}
