// Reads arbitrary bytes as an animation record file and fills its per-frame arrays:
// every input gives a record or none, and what a record makes the arrays cost stays
// bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "model/AnimationRecord.h"

namespace {

std::string path;

// A ramp over num + 1 values, as the animation panel fills them.
class Ramp : public pellum::AnimationCurveFiller {
public:
    void fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(float* a, int num, float start, float end, int, bool,
                                                               bool) override {
        for (int i = 0; i <= num; ++i) a[i] = start + (end - start) * float(i) / float(num ? num : 1);
    }
};

}  // namespace

// The file goes into the run's own folder.
void fuzz::setUp() {
    const char* data = std::getenv("XDG_DATA_HOME");
    path = std::string(data ? data : "/tmp/pellum-fuzz") + "-record.pmovie";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        kit::writeFileAtomically(path, kit::Bytes(data, data + size));
    } catch (const kit::FileError&) {
        return 0;
    }
    kit::Ref<pellum::AnimationRecord> r = pellum::AnimationRecord::recordFromFile(path);
    if (!r) return 0;
    Ramp ramp;
    r->fillArrays(ramp);
    return 0;
}
