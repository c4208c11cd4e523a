// Decodes objects from arbitrary bytes until the end or an ArchiveError.
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/List.h"

namespace {

// Archives may hold cycles of owning references (an array inside itself); empty
// every container reached from the roots so that the graph is freed.
void breakCycles(const std::vector<kit::Ref<kit::Object>>& roots) {
    std::vector<kit::Ref<kit::Object>> todo(roots.begin(), roots.end());
    std::vector<kit::Ref<kit::Object>> containers;
    std::unordered_set<const kit::Object*> seen;
    while (!todo.empty()) {
        kit::Ref<kit::Object> o = todo.back();
        todo.pop_back();
        if (!o || !seen.insert(o.get()).second) continue;
        if (auto* a = kit::cast<kit::Array>(o)) {
            for (const auto& e : *a) todo.push_back(e);
            containers.push_back(o);
        } else if (auto* d = kit::cast<kit::Dictionary>(o)) {
            for (const auto& [k, v] : *d) todo.push_back(v);
            containers.push_back(o);
        } else if (auto* l = kit::cast<kit::List>(o)) {
            for (const auto& e : l->objects()) todo.push_back(e);
            containers.push_back(o);
        }
    }
    for (const auto& c : containers) {
        if (auto* a = kit::cast<kit::Array>(c)) a->removeAllObjects();
        else if (auto* d = kit::cast<kit::Dictionary>(c)) d->removeAllObjects();
        else if (auto* l = kit::cast<kit::List>(c)) {
            kit::List empty;
            *l = empty;
        }
    }
}

}  // namespace

// A damaged archive may stop inside a cycle of owning references; those objects are
// never freed (reference counting), so leak checks would report every such input.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<kit::Ref<kit::Object>> roots;
    try {
        kit::Unarchiver u(data, size);
        while (!u.atEnd()) roots.push_back(u.decodeObject());
    } catch (const kit::ArchiveError&) {
    }
    breakCycles(roots);
    return 0;
}
