// A private D-Bus session bus for service tests: its own dbus-daemon with the program's
// services registered on it, and calls made by another program (dbus-send) while this
// process serves them.
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

#include "app/ServicesProvider.h"

namespace pellum::testing_support {

class PrivateBus {
public:
    explicit PrivateBus(QString name) : name_(std::move(name)) {}
    ~PrivateBus() { stop(); }

    // Starts the bus; why not when there is no bus to start (the test is skipped).
    QString start() {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        send_ = QStandardPaths::findExecutable("dbus-send");
        if (daemon.isEmpty() || send_.isEmpty()) return "no dbus-daemon or dbus-send";
        bus_.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!bus_.waitForReadyRead(5000)) return "the bus did not start";
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        return {};
    }
    // Connects and registers the services; false when either fails.
    bool serve() {
        connection_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, name_));
        return connection_->isConnected() && ServicesProvider::registerOn(*connection_);
    }
    void stop() {
        if (connection_) {
            ServicesProvider::unregisterFrom(*connection_);
            connection_.reset();
            QDBusConnection::disconnectFromBus(name_);
        }
        if (bus_.state() != QProcess::NotRunning) {
            bus_.kill();
            bus_.waitForFinished();
        }
    }
    // Runs dbus-send with the method and its arguments; its status, the reply's literal
    // text and its error output.
    int call(const QStringList& args, QString* error = nullptr, QString* reply = nullptr) {
        QProcess p;
        p.start(send_, QStringList{"--bus=" + address_, "--print-reply=literal", "--dest=org.pellum.Pellum",
                                   "/org/pellum/Pellum"} +
                           args);
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            p.waitForFinished(10);
        }
        if (error) *error = QString::fromUtf8(p.readAllStandardError());
        if (reply) *reply = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.exitCode();
    }
    static QString bytes(const QByteArray& b) {
        QStringList parts;
        for (unsigned char c : b) parts << QString::number(c);
        return "array:byte:" + parts.join(',');
    }

private:
    QString name_;
    QProcess bus_;
    QString send_, address_;
    std::unique_ptr<QDBusConnection> connection_;
};

}  // namespace pellum::testing_support
