// An X server of a test's own (Xvfb) on a free display, and the environment that puts a
// program on it with private settings folders. Tests skip when there is none.
#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

namespace pellum::test {

class XvfbServer {
public:
    // Starts the server; display() is empty when none could be started.
    bool start(const QString& screen = "640x480x24") {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) return false;
        for (int n = 200 + getpid() % 300, tries = 0; tries < 20; ++n, ++tries) {
            if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QString("/tmp/.X%1-lock").arg(n))) continue;
            server_.start(xvfb, {QString(":%1").arg(n), "-screen", "0", screen, "-nolisten", "tcp"});
            if (!server_.waitForStarted(5000)) break;
            for (int i = 0; i < 100 && !QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)); ++i) QThread::msleep(50);
            if (server_.state() == QProcess::Running && QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n))) {
                display_ = QString(":%1").arg(n);
                return true;
            }
            server_.kill();
            server_.waitForFinished();
        }
        return false;
    }
    ~XvfbServer() { stop(); }
    void stop() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(3000)) server_.kill();
            server_.waitForFinished();
        }
    }
    const QString& display() const { return display_; }
    // The environment of a program on this display, its settings under the home folder.
    QProcessEnvironment environment(const QString& home) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        return env;
    }

private:
    QProcess server_;
    QString display_;
};

}  // namespace pellum::test
