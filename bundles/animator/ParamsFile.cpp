/*
 * Reads and writes one AnimationRecord as a file of its own. Reading tries the archive first and
 * turns to the plain layout only when unarchiving throws.
 */
#include "bundles/animator/ParamsFile.h"

#include "platform/foundation/FileAccess.h"

namespace pellum {

kit::Ref<AnimationRecord> readAnimationParamsFile(const std::string& path, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return kit::Ref<AnimationRecord>();
    };
    kit::Bytes data;
    try {
        // The cap of 1 << 16, or 65536 bytes, goes to the read itself, ahead of any decoding.
        data = kit::readFile(path, kMaxParamsFile);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    kit::Ref<kit::Object> root;
    try {
        root = kit::Unarchiver::unarchiveObjectWithData(data);
    } catch (const std::exception&) {
        // Not an archive of objects: the plain layout, taken only when it reads whole.
        if (kit::Ref<AnimationRecord> plain = AnimationRecord::recordFromFile(path)) return plain;
        return fail("not an animation parameter file: " + path);
    }
    // An archive that decodes but has another kind of root fails below, without a try at the plain
    // layout.
    if (auto* record = kit::cast<AnimationRecord>(root)) return kit::Ref<AnimationRecord>(record);
    return fail("the file holds no animation settings: " + path);
}

void writeAnimationParamsFile(const AnimationRecord& record, const std::string& path) {
    kit::writeFileAtomically(path, kit::Archiver::archivedDataWithRootObject(&record));
}

}  // namespace pellum
