/*
 * Builds a fixed-size progress panel with a label for the version text. newMonitor() creates the
 * object and calls initStuff(), which builds the panel and passes the label to setVersionField().
 * The text is read at that moment, so a provider has to be registered earlier to show up.
 */
#include "model/SplashTimeMonitor.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <cstdio>

namespace pellum {

KIT_DEFINE_CLASS(SplashTimeMonitor, TimeMonitor, 0)

namespace {
std::function<std::string()>& provider() {
    static std::function<std::string()> p;
    return p;
}
}  // namespace

void SplashTimeMonitor::setVersionStringProvider(std::function<std::string()> p) { provider() = std::move(p); }

std::string SplashTimeMonitor::versionString() {
    if (provider()) return provider()();
    return QCoreApplication::applicationVersion().toStdString();
}

kit::Ref<SplashTimeMonitor> SplashTimeMonitor::newMonitor() {
    kit::Ref<SplashTimeMonitor> m = kit::make<SplashTimeMonitor>();
    m->initStuff();
    return m;
}

TimeMonitor* SplashTimeMonitor::initStuff() {
    const kit::Rect content(200, 300, 420, 160);
    // When the panel cannot be built, versionField_ stays unset, but the monitor is still returned
    // and marked as not in use.
    if (!buildPanel(content, true)) {
        std::fputs("couldn't load SplashTimeMonitor\n", stderr);
    } else {
        auto* field = new QLabel(window_->widget());
        field->setGeometry(96, 40, int(content.size.width) - 112, 20);
        setVersionField(field);
        window_->setFloatingPanel(true);
    }
    inUse_ = false;
    return this;
}

void SplashTimeMonitor::setVersionField(QLabel* field) {
    versionField_ = field;
    if (field) field->setText(QString::fromStdString(versionString()));
}

}  // namespace pellum
