// The rich-text-to-HTML service on a private D-Bus session bus, called by another program
// (dbus-send): the answer is the HTML the web export writes; bad input is refused.
#include <gtest/gtest.h>

#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "export/ExportStartup.h"
#include "platform/appkit/Alert.h"
#include "tests/support/PrivateBus.h"

namespace pellum {
namespace {

class RTFService : public ::testing::Test {
protected:
    void SetUp() override {
        const QString why = bus.start();
        if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(bus.serve());
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        session = registerExport();
        kit::setAlertHook([](const kit::AlertRequest&) { return kit::AlertDefaultReturn; });
    }
    void TearDown() override {
        DocumentTamberDesign::releaseAllDocuments();
        FileOpening::openedDocuments().clear();
        kit::setAlertHook(nullptr);
        session = nullptr;
        bus.stop();
    }
    // Calls ConvertRTFToHTML while this process serves it: the exit status, the string
    // answered and the error output.
    int convert(const QByteArray& data, const QString& type, std::string* html, QString* error = nullptr) {
        QString reply;
        const int status = bus.call({"org.pellum.Pellum.ConvertRTFToHTML", testing_support::PrivateBus::bytes(data),
                                     "string:" + type},
                                    error, &reply);
        if (html) *html = reply.toStdString();
        return status;
    }

    testing_support::PrivateBus bus{"pellum-rtf-test"};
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
            EXPECT_NE(status, 0);
            EXPECT_TRUE(error.contains(c.answer)) << error.toStdString();
        }
    }
    // With no document open the conversion made one to work in.
    EXPECT_TRUE(FileOpening::topDocument());
}

}  // namespace
}  // namespace pellum
