// Reads arbitrary bytes as the archive of a document package ("document.pellum"):
// every input ends in a document or a clear error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "FuzzApp.h"
#include "app/DocumentPackage.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/List.h"

namespace {

// Archives may hold cycles of owning references (a list inside itself), which reference
// counting never frees; emptying every container read breaks them, so that the leak
// check reports only real leaks.
void breakCycles(const std::vector<kit::Ref<kit::Object>>& objects) {
    for (const auto& o : objects) {
        if (auto* a = kit::cast<kit::Array>(o)) a->removeAllObjects();
        else if (auto* d = kit::cast<kit::Dictionary>(o)) d->removeAllObjects();
        else if (auto* l = kit::cast<kit::List>(o)) *l = kit::List();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        kit::Unarchiver coder(data, size);
        try {
            pellum::DocumentContents doc = pellum::decodeDocument(coder);
            (void)doc;
        } catch (const std::exception&) {
        }
        breakCycles(coder.decodedObjects());
    } catch (const std::exception&) {
    }
    return 0;
}
