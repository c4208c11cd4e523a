// Reads arbitrary bytes as the archive of a document package ("document.pellum"):
// every input ends in a document or a clear error, never a crash, hang or leak.
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/DocumentPackage.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A library folder of its own: the pattern library never reads the user's.
    static char home[] = "/tmp/pellum-fuzz-XXXXXX";
    if (mkdtemp(home)) {
        setenv("XDG_DATA_HOME", home, 1);
        setenv("XDG_CONFIG_HOME", home, 1);
    }
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        pellum::DocumentContents doc = pellum::decodeDocument(kit::Bytes(data, data + size));
        (void)doc;
    } catch (const std::exception&) {
    }
    return 0;
}
