// Reads arbitrary bytes as a dynamic menu file and as the code of a PostScript code window:
// every input gives bounded item lines of plain class and action names, or log lines, and
// one answer of the header check, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "app/TBDynamicMenuBuilder.h"
#include "app/YapDocument.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using B = pellum::TBDynamicMenuBuilder;
    if (size > B::MaxFileSize) return 0;  // the reader refuses larger files
    std::vector<std::string> problems;
    auto lines = B::tokenize(std::string_view(reinterpret_cast<const char*>(data), size), &problems);
    if (lines.size() > B::MaxItems || problems.size() > B::MaxItems) std::abort();
    for (const B::Line& l : lines) {
        for (const std::string* w : {&l.className, &l.actionName, &l.attachPoint, &l.title, &l.keyEquivalent})
            if (w->empty() || w->size() > B::MaxWordLength) std::abort();
        if (l.className.find_first_of("/.;") != std::string::npos) std::abort();
        (void)B::shortcutForKey(l.keyEquivalent);
    }
    const std::string_view code(reinterpret_cast<const char*>(data), size);
    const auto check = pellum::YapDocument::checkHeader(code);
    if (size <= 9 && check != pellum::YapDocument::HeaderCheck::TooShort) std::abort();
    if (check == pellum::YapDocument::HeaderCheck::Conforming && code.substr(1, 9) != "!PS-Adobe") std::abort();
    return 0;
}
