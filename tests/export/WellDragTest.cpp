// A drag out of the export well dropped on another program's window, on an X server of the
// test's own: the other program gets a file URL of a numbered EPS file of the page.
// Skipped without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <fstream>

#include "tests/support/XvfbServer.h"

namespace pellum {
namespace {

// Path of the helper program. PELLUM_BINARY_DIR is a string literal from the build; one binary
// plays both ends of the drag, told apart by its only argument.
const QString peer = QString(PELLUM_BINARY_DIR) + "/tests/drag_peer";

struct WellDrag : testing::Test {
    // GTEST_SKIP leaves SetUp and the test body does not run, but TearDown still does, so it has
    // to cope with peers that were never started. The || starts the server only once Xvfb has been
    // found.
    void SetUp() override {
        xdotool = QStandardPaths::findExecutable("xdotool");
        if (xdotool.isEmpty()) GTEST_SKIP() << "no xdotool: the mouse cannot be driven";
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || !server.start("1600x1000x24"))
            GTEST_SKIP() << "no X server could be started";
        env = server.environment(home.path());
    }
    void TearDown() override {
        // The peers go before the server they are connected to, and each kill is waited for so
        // that no QProcess is destroyed while its child still runs.
        for (QProcess* p : {&source, &target})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        server.stop();
    }
    // Starts the role and answers the point of its "ready" line.
    bool start(QProcess& p, const QString& role, QPoint* at) {
        p.setProcessEnvironment(env);
        p.start(peer, {role});
        QByteArray out;
        // Output may come in pieces, so it is collected until a newline, for at most 300 waits of
        // 100 ms, about 30 seconds. A peer that exits early ends the wait at once.
        for (int i = 0; i < 300 && !out.contains('\n'); ++i) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
            if (p.state() == QProcess::NotRunning) return false;
        }
        // "ready 120 80" splits into three words and gives QPoint(120, 80); a wait that ran out
        // leaves too few words and answers false.
        const QList<QByteArray> words = out.trimmed().split(' ');
        if (words.size() != 3 || words[0] != "ready") return false;
        *at = QPoint(words[1].toInt(), words[2].toInt());
        return true;
    }
    // One xdotool run for each event, waited for so that press, moves and release keep their
    // order.
    void mouse(const QStringList& args) {
        QProcess x;
        x.setProcessEnvironment(env);
        x.start(xdotool, args);
        x.waitForFinished(10000);
    }

    QString xdotool;
    test::XvfbServer server;
    QTemporaryDir home;
    QProcessEnvironment env;
    QProcess source, target;
};

TEST_F(WellDrag, AnotherProgramsDropWindowGetsTheFile) {
    QPoint drop, well;
    // The target comes first, so its window is up and its position known before the drag begins.
    ASSERT_TRUE(start(target, "target", &drop));
    ASSERT_TRUE(start(source, "source", &well)) << source.readAllStandardError().toStdString();
    mouse({"mousemove", QString::number(well.x()), QString::number(well.y())});
    mouse({"mousedown", "1"});
    for (int i = 1; i <= 12; ++i) {
        // Multiplying before dividing makes the last step, i = 12, land exactly on drop; 240
        // pixels become steps of 20.
        const QPoint p = well + (drop - well) * i / 12;
        mouse({"mousemove", QString::number(p.x()), QString::number(p.y())});
        QThread::msleep(40);
    }
    // One more small move inside the target, then a pause, so that it can answer the drag before
    // the button is released.
    mouse({"mousemove", QString::number(drop.x() + 2), QString::number(drop.y() + 2)});
    QThread::msleep(200);
    mouse({"mouseup", "1"});
    // The target has to exit by itself, so its end is the sign that the drop was handled.
    ASSERT_TRUE(target.waitForFinished(15000)) << "no drop arrived";
    const QByteArray out = target.readAllStandardOutput();
    // Other output may come before the marker. The 8 is the length of "dropped ", and everything
    // after it is taken as the URL.
    const int at = out.indexOf("dropped ");
    ASSERT_GE(at, 0) << out.toStdString();
    const QUrl url(QString::fromUtf8(out.mid(at + 8).trimmed()));
    ASSERT_TRUE(url.isLocalFile()) << url.toString().toStdString();
    EXPECT_TRUE(url.fileName().startsWith("pellum_1.eps")) << url.fileName().toStdString();
    std::ifstream in(url.toLocalFile().toStdString());
    std::string eps((std::istreambuf_iterator<char>(in)), {});
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(eps.rfind("%!PS-Adobe", 0), 0u);
    EXPECT_NE(eps.find("%%BoundingBox:"), std::string::npos);
}

}  // namespace
}  // namespace pellum
