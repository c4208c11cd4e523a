// Two programs of the export well's drag test, on the test's own X server.
//   drag_peer source   a document window with one rectangle and the export well; prints
//                      "ready X Y", the well's centre on the screen, then runs.
//   drag_peer target   a window that takes dropped files at the right of the screen;
//                      prints "ready X Y", its centre, then "dropped URL" for a drop.
//   drag_peer address URL TITLE
//                      a window at the right of the screen that drags the address as a
//                      browser does (text/uri-list, text/plain, text/x-moz-url); prints
//                      "ready X Y". The source document prints "linked HREF" once its
//                      rectangle has a web link, and "box X Y", the rectangle's centre.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstring>

#include "app/AppVellix.h"
#include "app/DataWellProvider.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "app/ZoomMultiPageAccessory.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "export/ExportStartup.h"
#include "model/HTMLRecord.h"
#include "model/Rectangle.h"
#include "platform/appkit/Window.h"

namespace {

struct DropWindow : QLabel {
    DropWindow() {
        setAcceptDrops(true);
        setText("drop here");
        setAlignment(Qt::AlignCenter);
    }
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override {
        for (const QUrl& u : e->mimeData()->urls()) std::printf("dropped %s\n", u.toString().toUtf8().constData());
        std::fflush(stdout);
        e->acceptProposedAction();
        QTimer::singleShot(300, qApp, &QCoreApplication::quit);
    }
};

struct AddressWindow : QLabel {
    AddressWindow(QString url, QString title) : url_(std::move(url)), title_(std::move(title)) {
        setText(url_);
        setAlignment(Qt::AlignCenter);
    }
    void mousePressEvent(QMouseEvent*) override {
        auto* md = new QMimeData;
        md->setData("text/uri-list", (url_ + "\r\n").toUtf8());
        md->setText(url_);
        const QString moz = url_ + "\n" + title_;
        md->setData("text/x-moz-url", QByteArray(reinterpret_cast<const char*>(moz.utf16()), moz.size() * 2));
        auto* drag = new QDrag(this);
        drag->setMimeData(md);
        drag->exec(Qt::CopyAction | Qt::LinkAction);
    }
    QString url_, title_;
};

void ready(QPoint p) {
    std::printf("ready %d %d\n", p.x(), p.y());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 3 && std::strcmp(argv[1], "address") == 0) {
        AddressWindow window(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
        window.setGeometry(1200, 100, 300, 200);
        window.show();
        QTimer::singleShot(500, [&] { ready(window.mapToGlobal(window.rect().center())); });
        return app.exec();
    }
    if (argc > 1 && std::strcmp(argv[1], "target") == 0) {
        DropWindow window;
        window.setGeometry(1200, 100, 300, 200);
        window.show();
        QTimer::singleShot(500, [&] { ready(window.mapToGlobal(window.rect().center())); });
        return app.exec();
    }
    pellum::DefaultsTB::sharedInstance();
    kit::Ref<pellum::AppVellix> application = kit::make<pellum::AppVellix>();
    kit::Ref<kit::Object> exporting = pellum::registerExport();
    kit::Ref<pellum::DocumentVellix> doc = pellum::DocumentVellix::newDocument();
    if (!doc || !doc->canvas()) return 2;
    auto box = kit::make<pellum::Rectangle>();
    box->setBounds({100, 100, 120, 60});
    box->activate();
    box->deselect();
    doc->canvas()->insertGraphic(box.get());
    doc->window()->setFrameOrigin({20, 200});
    doc->window()->orderFront();
    auto* strip = dynamic_cast<pellum::ZoomMultiPageAccessory*>(doc->scrollView()->zoomAccessory());
    pellum::ExportWell* well = strip ? strip->dataWell() : nullptr;
    if (!well) return 3;
    QTimer::singleShot(800, [well] { ready(well->wellWidget()->mapToGlobal(well->wellWidget()->rect().center())); });
    pellum::GraphicViewTamberDesign* canvas = doc->canvas();
    QTimer::singleShot(900, [canvas, doc] {
        const kit::Point c = canvas->hostView()->convertPointToView({160, 130}, nullptr);
        QWidget* w = doc->window()->widget();
        const QPoint g = w->mapToGlobal(QPoint(int(c.x), int(w->height() - c.y)));
        std::printf("box %d %d\n", g.x(), g.y());
        std::fflush(stdout);
    });
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [box, poll] {
        if (const pellum::HTMLRecord* r = box->htmlRecord()) {
            std::printf("linked %s\n", r->HREF().value_or("").c_str());
            std::fflush(stdout);
            poll->stop();
        }
    });
    poll->start(200);
    const int rc = app.exec();
    doc->closeWindowNow();
    return rc;
}
