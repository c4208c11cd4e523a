// Input pictures of the picture benchmarks: read from the given path, or made there (or in
// a scratch folder) when absent; and the run of an outside program, timed.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace benchinputs {

inline std::string scratch(const std::string& name) {
    const char* t = std::getenv("TMPDIR");
    return std::string(t ? t : "/tmp") + "/pellum-bench-" + name;
}

// The picture at the path; when there is none, made by the function and saved there.
inline QImage pictureAt(const std::string& path, const char* format, const std::function<QImage()>& make) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAllocationLimit(2048);  // MB: a 600 dpi page is larger than Qt's default
    QImage img = reader.read();
    if (!img.isNull()) return img;
    img = make();
    if (!img.save(QString::fromStdString(path), format)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    else std::printf("made %s (%d x %d)\n", path.c_str(), img.width(), img.height());
    return img;
}

// A photograph-like colour picture: smooth gradients, soft discs and some fine texture.
inline QImage photograph(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = (x * 7919 + y * 104729) % 13;
            row[x] = qRgb((x * 255 / w + n) & 255, (y * 255 / h + n) & 255, ((x + y) * 255 / (w + h) + 2 * n) & 255);
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        QRadialGradient g(QPointF((i * 97) % w, (i * 61) % h), 40 + (i * 13) % (w / 6));
        g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 230, 220));
        g.setColorAt(1, QColor::fromHsv((i * 37) % 360, 200, 230, 0));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(g.center(), g.radius(), g.radius());
    }
    return img;
}

// The wall time of one run of the program, in ms; negative when it failed.
inline double timedRun(const std::string& program, const QStringList& arguments, QByteArray* out = nullptr) {
    QProcess p;
    const auto start = std::chrono::steady_clock::now();
    p.start(QString::fromStdString(program), arguments);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", program.c_str(), p.readAllStandardError().constData());
        return -1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (out) *out = p.readAllStandardOutput();
    return ms;
}

}  // namespace benchinputs
