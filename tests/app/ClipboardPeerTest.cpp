// The desktop clipboard between two programs, under an X server of the test's own (Xvfb):
// our copy read by another program (own type, PostScript, TIFF) after the copying page is
// gone, and other programs' RTF, text and PNG pasted by us. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>

#include "tests/support/XvfbServer.h"

namespace {

// The helper program that plays the other side. Its first argument picks the role: "copy" and
// "offer" stay running to hold the clipboard, "read" and "paste" do one job and exit.
const QString peer = QString(PELLUM_BINARY_DIR) + "/tests/clipboard_peer";

// Each test gets its own X server, home folder and environment, so that nothing touches the
// clipboard of the desktop the tests run on. Long-lived roles go through keep(), one-shot roles
// through run(), and both start the same helper with the same environment.
class DesktopClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "no Xvfb: the desktop clipboard cannot be tried";
        if (!server.start()) GTEST_SKIP() << "no X server could be started";
        display = server.display();
        env = server.environment(home.path());
    }
    void TearDown() override {
        // The keepers are X clients, so they end before the server does. Waiting after kill() lets
        // each process be reaped before its QProcess is deleted. TearDown also runs when SetUp
        // skipped; the list is empty then.
        for (auto* p : keepers) {
            p->kill();
            p->waitForFinished();
            delete p;
        }
        server.stop();
    }
    // Starts a role that keeps the clipboard and waits for its "ready".
    bool keep(const QStringList& args) {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->start(peer, args);
        // Listed before the wait, so that a role that never gets ready is still killed in
        // TearDown.
        keepers.push_back(p);
        // At most 300 waits of 100 ms, about 30 seconds. A helper that has already exited ends the
        // wait at once.
        for (int i = 0; i < 300; ++i) {
            if (p->waitForReadyRead(100) && p->readAll().contains("ready")) return true;
            if (p->state() == QProcess::NotRunning) return false;
        }
        return false;
    }
    int run(const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(peer, args);
        // False on a timeout and also when the helper could not be started, so -1 covers both.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (out) *out = p.readAllStandardOutput().trimmed();
        return p.exitCode();
    }
    QByteArray read(const QString& type) {
        const QString path = home.filePath("read.out");
        // An output left by an earlier read must not pass for this one's result.
        QFile::remove(path);
        if (run({"read", type, path}) != 0) return {};
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString file(const QString& name, const QByteArray& data) {
        QFile f(home.filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(data);
        return home.filePath(name);
    }

    pellum::test::XvfbServer server;
    QString display;
    QTemporaryDir home;
    QProcessEnvironment env;
    std::vector<QProcess*> keepers;
};

TEST_F(DesktopClipboard, OurCopyIsReadByAnotherProgramAfterThePageIsGone) {
    ASSERT_TRUE(keep({"copy"}));
    const QByteArray own = read("application/x-pellum-graphic-list");
    EXPECT_FALSE(own.isEmpty());

    const QByteArray ps = read("application/postscript");
    ASSERT_TRUE(ps.startsWith("%!PS")) << ps.left(40).toStdString();
    // Ghostscript renders it with ink where the red rectangle is.
    const QString gs = QStandardPaths::findExecutable("gs");
    if (!gs.isEmpty()) {
        const QString eps = file("copy.eps", ps), png = home.filePath("copy.png");
        QProcess g;
        g.start(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m", "-r72",
                     "-sOutputFile=" + png, eps});
        ASSERT_TRUE(g.waitForFinished(60000));
        QImage rendered(png);
        ASSERT_FALSE(rendered.isNull());
        int red = 0;
        for (int y = 0; y < rendered.height(); ++y)
            for (int x = 0; x < rendered.width(); ++x) {
                QRgb c = rendered.pixel(x, y);
                red += qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80;
            }
        // At 72 dpi a point is a pixel, so a 120 by 60 rectangle has 7200 pixels. 80 percent of
        // them, 5760, must be red, which leaves room for blurred edges.
        EXPECT_GT(red, 120 * 60 * 8 / 10);
    }

    const QByteArray tiff = read("image/tiff");
    ASSERT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM")) << tiff.left(8).toHex().toStdString();
    QImage picture = QImage::fromData(tiff, "TIFF");
    // Qt reads TIFF through an optional plugin. Without it the picture is null and only the byte
    // order mark above is checked.
    if (!picture.isNull()) {
        EXPECT_GE(picture.width(), 120);
        EXPECT_GE(picture.height(), 60);
    }
}

TEST_F(DesktopClipboard, OtherProgramsTextAndPicturesPaste) {
    struct Case {
        QStringList offer;
        const char* placed;
    };
    QImage png(40, 30, QImage::Format_RGB32);
    png.fill(Qt::blue);
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    const QString rtf = file("t.rtf", "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Hello {\\b there}}");
    const QString txt = file("t.txt", "plain words");
    const QString pic = file("t.png", pngBytes);
    const Case cases[] = {
        {{"text/rtf=" + rtf, "text/plain=" + txt}, "TextGraphic"},
        {{"text/plain=" + txt}, "TextGraphic"},
        {{"image/png=" + pic}, "Image"},
    };
    for (const Case& c : cases) {
        // The keepers of earlier cases are still running here. An X selection has one owner at a
        // time, so the newest offer is the one that paste finds.
        ASSERT_TRUE(keep(QStringList{"offer"} + c.offer)) << c.offer.join(' ').toStdString();
        QByteArray placed;
        EXPECT_EQ(run({"paste"}, &placed), 0) << c.offer.join(' ').toStdString();
        EXPECT_EQ(placed.toStdString(), c.placed) << c.offer.join(' ').toStdString();
    }
}

}  // namespace
