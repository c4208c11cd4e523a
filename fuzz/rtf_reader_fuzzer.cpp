// Reads arbitrary bytes as RTF; what reads must write and read back to the same text, and
// lay out and draw.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/appkit/RTFReader.h"
#include "platform/appkit/TextLayout.h"
#include "platform/appkit/RTFWriter.h"

// fontconfig keeps its configuration until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Fonts need the GUI application. At the end the process leaves without running static
// destructors: the font caches would outlive Qt's own font state.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    std::atexit([] {
        std::fflush(nullptr);
        std::_Exit(0);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    kit::TextStorage t;
    try {
        t = kit::RTFReader::read(in);
    } catch (const kit::RTFError&) {
        return 0;
    }
    kit::TextStorage back = kit::RTFReader::read(kit::RTFWriter::write(t));
    if (back.string() != t.string()) abort();
    kit::TextLayout layout = kit::TextLayout::layout(t, 200);
    if (!layout.lines().empty()) layout.caretPosition(t, t.length());
    return 0;
}
