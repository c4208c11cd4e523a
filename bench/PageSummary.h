// The line every page benchmark ends with: frames per second of warm redraws and the
// first redraw with nothing kept, at zoom 1 and 2,
//   NAME: zoom 1 <x> fps, first <y> ms; zoom 2 <x> fps, first <y> ms
// each figure the median of single frames, timed after a few frames of warming. Also the
// command line of a page benchmark: an optional page file (.json, as the shared benchmark
// pages are written, so that another program can draw the same page) and an optional
// picture file (.png) the drawn page is written to.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/CoverageCache.h"
#include "platform/graphics/PainterContext.h"

namespace bench {

struct ZoomFigures {
    double fps = 0;      // warm redraws, from the median frame
    double firstMs = 0;  // the first redraw with nothing kept, median
    double maskMiB = 0, limitMiB = 0;  // coverage masks kept after the warm redraws, and room for them
};

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double millisecondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// frame draws one redraw at the zoom in force; forget lets go of everything kept between
// redraws (coverage masks, the graphics' own images) besides what it names itself.
inline ZoomFigures measureZoom(const std::function<void()>& frame, const std::function<void()>& forget,
                               int warm = 3, int frames = 15, int firsts = 5) {
    ZoomFigures z;
    std::vector<double> first;
    for (int i = 0; i < firsts; ++i) {
        kit::CoverageCache::shared().clear();
        kit::PainterContext::forgetKeptSteps();
        if (forget) forget();
        first.push_back(millisecondsOf(frame));
    }
    z.firstMs = median(first);
    for (int i = 0; i < warm; ++i) frame();
    std::vector<double> warmMs;
    for (int i = 0; i < frames; ++i) warmMs.push_back(millisecondsOf(frame));
    const double ms = median(warmMs);
    z.fps = ms > 0 ? 1000 / ms : 0;
    z.maskMiB = double(kit::CoverageCache::shared().bytes()) / (1 << 20);
    z.limitMiB = double(kit::CoverageCache::shared().limit()) / (1 << 20);
    return z;
}

// Zooms of the program's besides 1 and 2: the page seen whole and small, its pixels few
// for its graphics; and one at which its edges fall between pixels (a letter page at 135%).
// Their figures go on a line of their own before the last.
constexpr float kOtherZooms[] = {0.25f, 1.35f};
inline void printOtherZooms(const std::function<ZoomFigures(float)>& atZoom) {
    std::string line;
    for (float zoom : kOtherZooms) {
        const ZoomFigures z = atZoom(zoom);
        char part[96];
        std::snprintf(part, sizeof part, "%szoom %.2f %.1f fps, first %.1f ms", line.empty() ? "" : "; ", double(zoom),
                      z.fps, z.firstMs);
        line += part;
    }
    std::printf("%s\n", line.c_str());
}

inline void printSummary(const char* name, const ZoomFigures& one, const ZoomFigures& two) {
    std::printf("masks kept: zoom 1 %.1f of %.0f MiB, zoom 2 %.1f of %.0f MiB\n", one.maskMiB, one.limitMiB, two.maskMiB,
                two.limitMiB);
    std::printf("%s: zoom 1 %.1f fps, first %.1f ms; zoom 2 %.1f fps, first %.1f ms\n", name, one.fps, one.firstMs,
                two.fps, two.firstMs);
}

// The page and picture files named on the command line, taken out of it so that what
// stays is Google Benchmark's.
struct PageArgs {
    std::string page, picture;
    PageArgs(int& argc, char** argv) {
        int kept = 1;
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            auto endsWith = [&a](const char* tail) {
                const std::size_t n = std::strlen(tail);
                return a.size() > n && a.compare(a.size() - n, n, tail) == 0;
            };
            if (a[0] != '-' && endsWith(".json") && page.empty()) page = a;
            else if (a[0] != '-' && endsWith(".png") && picture.empty()) picture = a;
            else argv[kept++] = argv[i];
        }
        argc = kept;
        argv[argc] = nullptr;
    }
};

}  // namespace bench
