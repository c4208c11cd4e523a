// The rich-text-to-HTML service on a private D-Bus session bus, called by another program
// (dbus-send): the answer is the HTML the web export writes; bad input is refused.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "app/ServicesProvider.h"
#include "export/ExportStartup.h"
#include "platform/appkit/Alert.h"

namespace pellum {
namespace {

// Serves the conversion from the test process itself, on a D-Bus daemon started for the test, so
// that dbus-send can call it as a separate program. SetUp starts the daemon, reads its address,
// registers the service on a connection to it, then makes the application object and the export
// session. convert() spawns the client and keeps this process's event loop turning until the
// client exits. TearDown also runs after a skipped or failed SetUp, so it checks what was really
// started.
class RTFService : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        send = QStandardPaths::findExecutable("dbus-send");
        if (daemon.isEmpty() || send.isEmpty()) GTEST_SKIP() << "no dbus-daemon or dbus-send";
        // --nofork keeps the daemon a direct child, so kill() in TearDown ends it;
        // --print-address=1 writes the bus address to standard output, where readLine() picks it
        // up.
        bus.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!bus.waitForReadyRead(5000)) GTEST_SKIP() << "the bus did not start";
        address = QString::fromUtf8(bus.readLine()).trimmed();
        connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "pellum-rtf-test"));
        ASSERT_TRUE(connection->isConnected());
        ASSERT_TRUE(ServicesProvider::registerOn(*connection));
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        session = registerExport();
        kit::setAlertHook([](const kit::AlertRequest&) { return kit::AlertDefaultReturn; });
    }
    void TearDown() override {
        DocumentTamberDesign::releaseAllDocuments();
        FileOpening::openedDocuments().clear();
        kit::setAlertHook(nullptr);
        session = nullptr;
        // Null when SetUp skipped before connecting. The service is unregistered while the
        // connection is still open, and the name closed after that must match the one given to
        // connectToBus.
        if (connection) {
            ServicesProvider::unregisterFrom(*connection);
            QDBusConnection::disconnectFromBus("pellum-rtf-test");
        }
        if (bus.state() != QProcess::NotRunning) {
            bus.kill();
            bus.waitForFinished();
        }
    }
    // Calls ConvertRTFToHTML while this process serves it: the exit status, the string
    // answered and the error output.
    int convert(const QByteArray& data, const QString& type, std::string* html, QString* error = nullptr) {
        QStringList parts;
        // Read as unsigned so that dbus-send gets numbers from 0 to 255: the byte E9 becomes 233,
        // where a signed char would give -23.
        for (unsigned char c : data) parts << QString::number(c);
        QProcess p;
        p.start(send, {"--bus=" + address, "--print-reply=literal", "--dest=org.pellum.Pellum", "/org/pellum/Pellum",
                       "org.pellum.Pellum.ConvertRTFToHTML", "array:byte:" + parts.join(','), "string:" + type});
        QElapsedTimer t;
        t.start();
        // The service answers in this process, so waiting on the client alone would leave its call
        // unserved. Each turn handles events for up to 20 ms, then waits up to 10 ms for the
        // client, with about 20 seconds in all.
        while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            p.waitForFinished(10);
        }
        if (html) *html = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
        if (error) *error = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

    QProcess bus;
    QString send, address;
    std::unique_ptr<QDBusConnection> connection;
    kit::Ref<AppVellix> app;
    kit::Ref<kit::Object> session;
};

TEST_F(RTFService, AnswersTheHTMLOfTheTextAndRefusesWhatIsNoText) {
    struct Case {
        const char* what;
        QByteArray data;
        const char* type;
        const char* answer;  // a part of the HTML, or of the error
        bool ok;
    };
    // In the UTF-8 case the byte E9 announces a three-byte sequence, but the data ends there, so
    // the text cannot be decoded.
    const Case cases[] = {
        {"RTF", "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 a<b \\'e9 {\\b c}}", "text/rtf",
         "FACE=\"Arial, Helvetica\" COLOR=\"#000000\">a&lt;b &#233; <B>c</B></FONT>", true},
        {"plain text", "x & y", "text/plain;charset=utf-8", ">x &amp; y</FONT>", true},
        {"a picture type", "GIF89a", "image/gif", "Unsupported type", false},
        {"text that is not UTF-8", "caf\xe9", "text/plain", "not UTF-8", false},
        {"a character set it does not read", "x", "text/plain; charset=koi8-r", "character set", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string html;
        QString error;
        const int status = convert(c.data, c.type, &html, &error);
        if (c.ok) {
            ASSERT_EQ(status, 0) << error.toStdString();
            EXPECT_NE(html.find(c.answer), std::string::npos) << html;
        } else {
            // An error reply makes dbus-send exit with a non-zero status and print the message on
            // standard error, so the expected words are looked for there and not in html.
            EXPECT_NE(status, 0);
            EXPECT_TRUE(error.contains(c.answer)) << error.toStdString();
        }
    }
    // With no document open the conversion made one to work in.
    EXPECT_TRUE(FileOpening::topDocument());
}

}  // namespace
}  // namespace pellum
