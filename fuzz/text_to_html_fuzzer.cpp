// Takes arbitrary bytes as the rich text of a text graphic: the first byte picks the
// "HTMLEncoding" the conversion writes for, the rest is read as RTF and turned into HTML
// with two text links. Every input gives HTML or the empty string, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "canvas/PageHtmlRecord.h"
#include "export/TextToHTML.h"
#include "model/HTMLRecord.h"
#include "model/TextLinkRecord.h"
#include "platform/appkit/RTFReader.h"

namespace {
kit::Ref<pellum::HTMLRecord> links;
kit::Ref<pellum::PageHtmlRecord> record;
}  // namespace

void fuzz::setUp() {
    links = kit::make<pellum::HTMLRecord>();
    auto list = kit::make<kit::Array>();
    const std::pair<const char*, const char*> targets[] = {{"a.html?x=1&y=\"2\"", ""}, {"", "anchor<>"}};
    for (auto [href, anchor] : targets) {
        auto r = kit::make<pellum::TextLinkRecord>();
        r->initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor(
            std::string(href), std::nullopt, 0, 1, false, 0, std::string(anchor), std::nullopt);
        list->addObject(r);
    }
    links->setChapterList(list);
    record = pellum::defaultPageRecord();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kit::TextStorage::maxLength) return 0;
    const int encoding = data[0] % 16;
    std::string_view rtf(reinterpret_cast<const char*>(data + 1), size - 1);
    auto converter = kit::make<pellum::TextToHTML>();
    converter->initForRTFLinksPRecordForEncoding(rtf, links.get(), record.get(), nullptr, encoding);
    std::string html = converter->spitOutHTMLCode();
    // What reads as rich text gives HTML for every character it holds.
    bool readable = true;
    try {
        readable = kit::RTFReader::read(rtf).length() > 0;
    } catch (const kit::RTFError&) {
        readable = false;
    }
    if (readable && html.empty()) __builtin_trap();
    return 0;
}
