#include "app/ApplicationMain.h"

#include <QApplication>
#include <QMainWindow>

namespace pellum {

int applicationMain(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pellum");
    QMainWindow window;
    window.setWindowTitle("Pellum");
    window.resize(640, 480);
    window.show();
    return app.exec();
}

}  // namespace pellum
