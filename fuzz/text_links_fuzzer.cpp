// Reads arbitrary bytes as copied text links (the archive beside copied text) and as a
// dragged address, its list form and its title: every input gives links inside the text,
// an address or nothing, never a crash.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "app/DrawSpellText.h"
#include "canvas/WebAddress.h"
#include "model/TextGraphic.h"
#include "model/TextLinkRecord.h"
#include "platform/appkit/TextStorage.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    kit::TextStorage storage;
    storage.appendUtf8("a short text to link", kit::TextAttributes());
    if (kit::Ref<kit::Array> links = pellum::DrawSpellText::unarchiveLinks(bytes, storage.length())) {
        pellum::TextGraphic::insertLinksIntoOffset(links.get(), storage, 0);
        (void)pellum::TextGraphic::linkListInRangeInStorage({0, storage.length()}, storage);
    }
    const std::string text(bytes.begin(), bytes.end());
    (void)pellum::addressFromURIList(text);
    (void)pellum::addressFromText(text);
    (void)pellum::titleFromMozURL(bytes);
    (void)pellum::TextLinkRecord::textLinkRecordFromString(text);
    return 0;
}
