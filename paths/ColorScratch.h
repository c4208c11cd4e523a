// Scratch colour arrays of one emitPS call: a fixed area shared in turn by the copy, fill
// and neon colours, and the heap for an array that does not fit in what is left. Only the
// part of the area taken is made and let go of.
#pragma once

#include <new>
#include <vector>

#include "platform/graphics/Color.h"

namespace pellum {

class ColorScratch {
public:
    ColorScratch() = default;
    ColorScratch(const ColorScratch&) = delete;
    ColorScratch& operator=(const ColorScratch&) = delete;
    ~ColorScratch() {
        for (int i = 0; i < used_; ++i) at(i)->~Ref();
    }
    kit::Ref<kit::Color>* take(int n, std::vector<kit::Ref<kit::Color>>& heap) {
        if (n <= 0) return nullptr;
        if (n <= kArea - used_) {
            kit::Ref<kit::Color>* p = at(used_);
            for (int i = 0; i < n; ++i) new (at(used_ + i)) kit::Ref<kit::Color>();
            used_ += n;
            return p;
        }
        heap.resize(std::size_t(n));
        return heap.data();
    }

private:
    static constexpr int kArea = 64;
    kit::Ref<kit::Color>* at(int i) { return reinterpret_cast<kit::Ref<kit::Color>*>(area_) + i; }
    alignas(kit::Ref<kit::Color>) unsigned char area_[kArea * sizeof(kit::Ref<kit::Color>)];
    int used_ = 0;
};

}  // namespace pellum
