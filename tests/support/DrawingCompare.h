// Renders one drawing through the painter and through PostScript plus Ghostscript, and
// compares the two pictures.
#pragma once

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum::test {

constexpr int kW = 200, kH = 200;
using Drawing = std::function<void()>;

// smooth: edges anti-aliased on both sides.
inline QImage renderPainter(const Drawing& d, bool smooth = false) {
    QImage img(kW, kH, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        kit::PainterContext ctx(&img);
        ctx.setAntialiasing(smooth);
        kit::ScopedContext scope(&ctx);
        d();
        ctx.end();
    }
    return img;
}

inline std::string postScriptFor(const Drawing& d) {
    kit::PSWriter w;
    w.writeTrustedCode("%!PS-Adobe-3.0");
    // Pixel centres decide coverage, as in the painter (Ghostscript widens by default).
    w.writeTrustedCode("/.setfilladjust2 where {pop 0 0 .setfilladjust2} if false setstrokeadjust");
    w.PSInit();
    {
        kit::ScopedContext scope(&w);
        d();
    }
    w.writeTrustedCode("showpage");
    return w.takeText();
}

// Runs Ghostscript on the PostScript with the device arguments; the output file's bytes,
// or empty with *error set when that fails.
inline QByteArray runGhostscript(const std::string& ps, const QStringList& device, const QString& outName, QString* error) {
    QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty()) {
        *error = "Ghostscript (gs) is not installed: install the ghostscript package (scripts/install-deps)";
        return {};
    }
    QTemporaryDir dir;
    QString in = dir.filePath("page.ps"), out = dir.filePath(outName);
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = "cannot write " + in;
        return {};
    }
    f.write(ps.data(), qint64(ps.size()));
    f.close();
    QProcess p;
    p.start(gs, QStringList{"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET"} + device + QStringList{"-sOutputFile=" + out, in});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *error = "gs failed: " + QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
        return {};
    }
    QFile o(out);
    if (!o.open(QIODevice::ReadOnly)) {
        *error = "gs wrote nothing";
        return {};
    }
    return o.readAll();
}

// Renders PostScript with Ghostscript; an empty image with *error set when that fails.
inline QImage renderGhostscript(const std::string& ps, QString* error, bool smooth = false) {
    const QString bits = smooth ? "4" : "1";
    QByteArray png = runGhostscript(ps, {"-sDEVICE=png16m", "-r72", QString("-g%1x%2").arg(kW).arg(kH),
                                         "-dGraphicsAlphaBits=" + bits, "-dTextAlphaBits=" + bits},
                                    "page.png", error);
    if (png.isEmpty()) return {};
    QImage img = QImage::fromData(png, "PNG");
    if (img.isNull()) *error = "gs wrote no picture";
    return img.convertToFormat(QImage::Format_RGB32);
}

struct Diff {
    int differing = 0;  // pixels with no match (see compare)
    int inked = 0;      // pixels that are not white on either side
    double inkA = 0, inkB = 0;  // total darkness of each side, in grey levels
};

// The largest difference of a channel, alpha too, between two pictures of one size,
// inside within (the whole picture when empty).
inline int largestDifference(const QImage& a, const QImage& b, QRect within = QRect()) {
    if (within.isEmpty()) within = a.rect();
    int worst = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// Grey levels two matched pixels may differ by.
constexpr int kGreyTolerance = 8;

// A pixel matches when the other picture's pixel at the same place is within a few grey
// levels. Only on an edge (a pixel whose neighbourhood holds both light and dark, in
// either picture) may the match lie one pixel away: edges placed by different pixel rules
// do not count; a wrong grey, missing or extra ink does. The total ink of both sides is
// kept too, which a line drawn a pixel wider changes.
inline Diff compare(const QImage& a, const QImage& b, int greyTolerance = kGreyTolerance) {
    QImage ga = a.convertToFormat(QImage::Format_Grayscale8), gb = b.convertToFormat(QImage::Format_Grayscale8);
    auto at = [](const QImage& p, int x, int y) { return int(p.constScanLine(y)[x]); };
    auto onEdge = [&](const QImage& p, int x, int y) {
        int lo = 255, hi = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int xx = x + dx, yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= p.width() || yy >= p.height()) continue;
                lo = std::min(lo, at(p, xx, yy));
                hi = std::max(hi, at(p, xx, yy));
            }
        return hi - lo > 64;
    };
    auto nearby = [&](const QImage& p, const QImage& q, int x, int y) {
        int v = at(p, x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int xx = x + dx, yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= q.width() || yy >= q.height()) continue;
                if (std::abs(at(q, xx, yy) - v) <= greyTolerance) return true;
            }
        return false;
    };
    Diff d;
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x) {
            int va = at(ga, x, y), vb = at(gb, x, y);
            d.inkA += 255 - va;
            d.inkB += 255 - vb;
            if (va < 250 || vb < 250) ++d.inked;
            if (std::abs(va - vb) <= greyTolerance) continue;
            bool edge = onEdge(ga, x, y) || onEdge(gb, x, y);
            if (!edge || !nearby(ga, gb, x, y) || !nearby(gb, ga, x, y)) ++d.differing;
        }
    return d;
}

// For anti-aliased pictures: each side seen through a 3 by 3 box blur, so that edge
// pixels sampled differently (both sides smooth their own way) do not count, while ink
// that is missing, extra or misplaced by more than a pixel does. Differing counts blurred
// pixels more than greyTolerance apart.
inline Diff compareSmooth(const QImage& a, const QImage& b, int greyTolerance) {
    auto blurred = [](const QImage& p) {
        const QImage g = p.convertToFormat(QImage::Format_Grayscale8);
        std::vector<int> out(std::size_t(g.width()) * std::size_t(g.height()));
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) {
                int sum = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= g.width() || yy >= g.height()) continue;
                        sum += g.constScanLine(yy)[xx];
                        ++n;
                    }
                out[std::size_t(y) * std::size_t(g.width()) + std::size_t(x)] = sum / n;
            }
        return out;
    };
    const std::vector<int> ba = blurred(a), bb = blurred(b);
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8), gb = b.convertToFormat(QImage::Format_Grayscale8);
    Diff d;
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x) {
            const int va = ga.constScanLine(y)[x], vb = gb.constScanLine(y)[x];
            d.inkA += 255 - va;
            d.inkB += 255 - vb;
            if (va < 250 || vb < 250) ++d.inked;
            const std::size_t i = std::size_t(y) * std::size_t(ga.width()) + std::size_t(x);
            if (std::abs(ba[i] - bb[i]) > greyTolerance) ++d.differing;
        }
    return d;
}

}  // namespace pellum::test
