// Paths as a hand draws them point by point (Bezier, mixed and polylines of 4 to 40 points),
// a third of them with effects: copies, a shadow, a stepped fill or a neon outline.
#pragma once

#include <cstdint>
#include <vector>

#include "app/DefaultsTB.h"
#include "paths/MBezier.h"
#include "paths/MPolyBez.h"
#include "paths/MPolyLine.h"

namespace bench {

// count paths from one seed, each moved by left + (0 to width), bottom + (0 to height).
inline std::vector<kit::Ref<pellum::MPoly>> walkPaths(int count, int left, int width, int bottom, int height) {
    pellum::DefaultsTB::sharedInstance();
    std::vector<kit::Ref<pellum::MPoly>> all;
    unsigned seed = 2024;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int i = 0; i < count; ++i) {
        kit::Ref<pellum::MPoly> g;
        switch (i % 3) {
            case 0: g = pellum::Graphic::newGraphic<pellum::MBezier>(); break;
            case 1: g = pellum::Graphic::newGraphic<pellum::MPolyBez>(); break;
            default: g = pellum::Graphic::newGraphic<pellum::MPolyLine>(); break;
        }
        const int n = 4 + next(37);
        const int f = g->floatsPerSegment();
        std::vector<float> pts(std::size_t(n * f));
        std::vector<std::uint8_t> ops(std::size_t(n), 5);
        // A walk of short steps.
        float x = 0, y = 0;
        for (int k = 0; k < n; ++k) {
            x += float(next(17) - 8);
            y += float(next(17) - 8);
            for (int j = 0; j < f; j += 2) {
                pts[std::size_t(k * f + j)] = x + float(next(9) - 4) * (j != 2);
                pts[std::size_t(k * f + j + 1)] = y + float(next(9) - 4) * (j != 2);
            }
            if (k % 3 == 1) ops[std::size_t(k)] = 3;
        }
        g->setTranslation({float(left + next(width)), float(bottom + next(height))});
        g->setLengthPointsOps(n - 1, pts.data(), ops.data());
        if (i % 3 == 0) {
            switch ((i / 3) % 4) {
                case 0: {
                    g->changeUseMultiple(true);
                    g->changeNumber(4);
                    break;
                }
                case 1: g->changeUseShadow(true); break;
                case 2: g->changeUseFill(true); break;
                default: {
                    g->changeUseNeon(true);
                    const float w = 4;
                    g->changeOutEndWidth(&w);
                    break;
                }
            }
        }
        g->updateAllRects();
        g->deselect();
        all.push_back(g);
    }
    return all;
}

}  // namespace bench
