// A second program on the same desktop clipboard as the tests' own, in one of four roles:
//   copy          copies a page's graphics with Pellum's Copy, drops the page, and keeps
//                 the clipboard until it is stopped;
//   read T FILE   writes the clipboard's data of type T into FILE (status 3: none came);
//   offer T=FILE  puts the files' bytes on the clipboard as those types and keeps it;
//   paste         pastes the clipboard into a page with Pellum's Paste and prints the
//                 class of what was placed.
// "ready" on standard output says that a keeping role owns the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QThread>
#include <cstdio>
#include <cstring>

#include "app/DefaultsTB.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/Circle.h"
#include "model/Rectangle.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/graphics/Color.h"

namespace {

void ready() {
    std::printf("ready\n");
    std::fflush(stdout);
}

int copy() {
    pellum::DefaultsTB::sharedInstance();
    {
        auto page = kit::make<pellum::GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        auto r = kit::make<pellum::Rectangle>();
        r->init();
        r->setBounds({20, 20, 120, 60});
        r->setFill(1);
        r->setFillColor(kit::Color::colorWithCalibratedRGB(0.8f, 0.1f, 0.1f, 1).get());
        page->insertGraphic(r.get());
        auto c = kit::make<pellum::Circle>();
        c->init();
        c->setBounds({60, 100, 50, 50});
        page->insertGraphic(c.get());
        page->selectAll();
        page->copy();
    }  // the page is gone: the clipboard's PostScript and TIFF are made without it
    ready();
    return QApplication::exec();
}

int read(const char* type, const char* path) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        const QMimeData* md = QGuiApplication::clipboard()->mimeData();
        if (md && md->hasFormat(type)) {
            QByteArray data = md->data(type);
            if (data.isEmpty()) return 3;
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly)) return 4;
            f.write(data);
            return 0;
        }
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    return 3;
}

int offer(int argc, char** argv) {
    auto* md = new QMimeData;
    for (int i = 2; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq) return 2;
        QFile f(eq + 1);
        if (!f.open(QIODevice::ReadOnly)) return 4;
        md->setData(QString::fromUtf8(argv[i], int(eq - argv[i])), f.readAll());
    }
    QGuiApplication::clipboard()->setMimeData(md);
    ready();
    return QApplication::exec();
}

int paste() {
    pellum::DefaultsTB::sharedInstance();
    auto page = kit::make<pellum::GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
    page->pasteFromPasteboard(kit::Pasteboard::general());
    if (page->glist().empty()) {
        std::printf("nothing\n");
        return 3;
    }
    std::printf("%s\n", page->glist().front()->className().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc >= 2 && !std::strcmp(argv[1], "copy")) return copy();
    if (argc >= 4 && !std::strcmp(argv[1], "read")) return read(argv[2], argv[3]);
    if (argc >= 3 && !std::strcmp(argv[1], "offer")) return offer(argc, argv);
    if (argc >= 2 && !std::strcmp(argv[1], "paste")) return paste();
    std::fprintf(stderr, "usage: clipboard_peer copy | read TYPE FILE | offer TYPE=FILE... | paste\n");
    return 2;
}
