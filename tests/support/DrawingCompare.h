// Renders one drawing through the painter and through PostScript plus Ghostscript, and
// compares the two pictures.
#pragma once

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum::test {

constexpr int kW = 200, kH = 200;
using Drawing = std::function<void()>;

inline QImage renderPainter(const Drawing& d) {
    QImage img(kW, kH, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        kit::PainterContext ctx(&img);
        ctx.setAntialiasing(false);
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
    w.writeTrustedCode("/.setfilladjust2 where {pop 0 0 .setfilladjust2} if");
    w.PSInit();
    {
        kit::ScopedContext scope(&w);
        d();
    }
    w.writeTrustedCode("showpage");
    return w.takeText();
}

// Renders PostScript with Ghostscript; an empty image with *error set when that fails.
inline QImage renderGhostscript(const std::string& ps, QString* error) {
    QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty()) {
        *error = "Ghostscript (gs) is not installed: install the ghostscript package (scripts/install-deps)";
        return {};
    }
    QTemporaryDir dir;
    QString in = dir.filePath("page.ps"), out = dir.filePath("page.png");
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = "cannot write " + in;
        return {};
    }
    f.write(ps.data(), qint64(ps.size()));
    f.close();
    QProcess p;
    p.start(gs, {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=png16m", "-r72",
                 QString("-g%1x%2").arg(kW).arg(kH), "-dGraphicsAlphaBits=1", "-dTextAlphaBits=1",
                 "-sOutputFile=" + out, in});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *error = "gs failed: " + QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
        return {};
    }
    QImage img(out);
    if (img.isNull()) *error = "gs wrote no picture";
    return img.convertToFormat(QImage::Format_RGB32);
}

struct Diff {
    int differing = 0;  // pixels with no close match within one pixel on the other side
    int inked = 0;      // pixels that are not white on either side
};

// A pixel matches when the other picture has a pixel within 80 gray levels at most one
// pixel away: edges placed by different pixel rules do not count, missing or extra ink does.
inline Diff compare(const QImage& a, const QImage& b) {
    QImage ga = a.convertToFormat(QImage::Format_Grayscale8), gb = b.convertToFormat(QImage::Format_Grayscale8);
    auto unmatched = [](const QImage& p, const QImage& q, int x, int y) {
        int v = p.constScanLine(y)[x];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int xx = x + dx, yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= q.width() || yy >= q.height()) continue;
                if (std::abs(q.constScanLine(yy)[xx] - v) <= 80) return false;
            }
        return true;
    };
    Diff d;
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x) {
            if (ga.constScanLine(y)[x] < 250 || gb.constScanLine(y)[x] < 250) ++d.inked;
            if (unmatched(ga, gb, x, y) || unmatched(gb, ga, x, y)) ++d.differing;
        }
    return d;
}

}  // namespace pellum::test
