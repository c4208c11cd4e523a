// Reads arbitrary bytes as an animation parameter file, as the animation panel's Fetch
// does: a root record, the plain layout, or a refusal; a record's per-frame arrays stay
// bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "bundles/animator/ParamsFile.h"

namespace {

std::string path;

class Ramp : public pellum::AnimationCurveFiller {
public:
    void fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(float* a, int num, float start, float end, int, bool,
                                                               bool) override {
        for (int i = 0; i < num; ++i) a[i] = start + (end - start) * float(i) / float(num);
    }
};

}  // namespace

void fuzz::setUp() {
    const char* data = std::getenv("XDG_DATA_HOME");
    path = std::string(data ? data : "/tmp/pellum-fuzz") + "-params.pmovie";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        kit::writeFileAtomically(path, kit::Bytes(data, data + size));
    } catch (const kit::FileError&) {
        return 0;
    }
    kit::Ref<pellum::AnimationRecord> r = pellum::readAnimationParamsFile(path);
    if (!r) return 0;
    Ramp ramp;
    r->fillArrays(ramp);
    r->freeArrays();
    return 0;
}
