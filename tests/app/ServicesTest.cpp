// The services on a private D-Bus session bus, called by another program (dbus-send):
// a text block lands as one Undo step; bad arguments are refused; a service's result
// replaces the selection it was sent as one step.
#include <gtest/gtest.h>


#include "app/AppDelegatePellum.h"
#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "app/ServicesProvider.h"
#include "canvas/PasteboardTypes.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"
#include "panels/Pattern.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Pasteboard.h"
#include "tests/support/PrivateBus.h"

namespace pellum {
namespace {

class Services : public ::testing::Test {
protected:
    void SetUp() override {
        const QString why = bus.start();
        if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(bus.serve());
        Pattern::registerLibrary();
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        kit::setAlertHook([](const kit::AlertRequest&) { return kit::AlertDefaultReturn; });
        // The deferred launch runs first, as a service call would run it.
        AppDelegatePellum::shared().servicesRequest();
        doc = DocumentVellix::newDocument();
    }
    void TearDown() override {
        if (doc) doc->closeWindowNow();
        doc = nullptr;
        // The launch's own documents go while the window system stands.
        DocumentTamberDesign::releaseAllDocuments();
        FileOpening::openedDocuments().clear();
        kit::setAlertHook(nullptr);
        bus.stop();
    }
    int call(const QStringList& args, QString* error = nullptr) { return bus.call(args, error); }
    static QString bytes(const QByteArray& b) { return testing_support::PrivateBus::bytes(b); }
    int countOf(const char* cls) {
        int n = 0;
        for (auto& g : doc->canvas()->glist()) n += g->className() == cls;
        return n;
    }

    testing_support::PrivateBus bus{"pellum-services-test"};
    kit::Ref<AppVellix> app;
    kit::Ref<DocumentVellix> doc;
};

TEST_F(Services, TextBlockFromAnotherProgramIsOneUndoStep) {
    ASSERT_EQ(FileOpening::topDocument(), doc.get());
    ASSERT_EQ(call({"org.pellum.Pellum.CreateTextBlock", bytes("served words"), "string:text/plain"}), 0);
    ASSERT_EQ(countOf("TextGraphic"), 1);
    EXPECT_TRUE(doc->canvas()->glist().front()->isSelected());
    doc->undoChange();
    EXPECT_EQ(countOf("TextGraphic"), 0);

    // Refused: a type that is not text, and nothing lands.
    QString error;
    EXPECT_NE(call({"org.pellum.Pellum.CreateTextBlock", bytes("x"), "string:../../etc/passwd"}, &error), 0);
    EXPECT_TRUE(error.contains("Unsupported type")) << error.toStdString();
    EXPECT_TRUE(doc->canvas()->glist().empty());
}

// Typed text with its character set lands; a real EPS is placed as a picture; data that is
// not its type and data that places nothing answer D-Bus errors and
// record no step.
TEST_F(Services, CallsPlaceWhatTheyCanAndElseAnswerAnError) {
    const QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 60 40\n%%EndComments\n"
                           "0 0 1 setrgbcolor 0 0 60 40 rectfill showpage\n";
    struct Case {
        const char* what;
        const char* method;
        QByteArray data;
        const char* type;
        const char* placed;  // the class of what lands, or the error
        bool ok;
    };
    const Case cases[] = {
        {"utf-8 text", "CreateTextBlock", "caf\xc3\xa9", "text/plain;charset=utf-8", "TextGraphic", true},
        {"an EPS", "GetEPS", eps, "application/postscript", "Image", true},
        {"not utf-8", "CreateTextBlock", "caf\xe9", "text/plain;charset=utf-8", "not UTF-8", false},
        {"another charset", "CreateTextBlock", "x", "text/plain; charset=koi8-r", "character set", false},
        {"no picture", "GetEPS", "II*\0\1\2", "image/tiff", "Nothing could be placed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string undoBefore;
        doc->ChangeManager::validateMenuItem("undoChange:", undoBefore);
        QString error;
        const int status = call({QString("org.pellum.Pellum.") + c.method, bytes(c.data), QString("string:") + c.type}, &error);
        if (c.ok) {
            ASSERT_EQ(status, 0) << error.toStdString();
            ASSERT_EQ(countOf(c.placed), 1);
            doc->undoChange();
            EXPECT_TRUE(doc->canvas()->glist().empty());
        } else {
            EXPECT_NE(status, 0);
            EXPECT_TRUE(error.contains(c.placed)) << error.toStdString();
            EXPECT_TRUE(doc->canvas()->glist().empty());
            std::string undoAfter;
            doc->ChangeManager::validateMenuItem("undoChange:", undoAfter);
            EXPECT_EQ(undoAfter, undoBefore);
        }
    }
}

TEST_F(Services, ResultReplacesTheSentSelectionAsOneStep) {
    GraphicView* v = doc->canvas();
    auto r = kit::make<Rectangle>();
    r->init();
    r->setBounds({100, 100, 40, 20});
    v->insertGraphic(r.get());
    v->selectAll();
    EXPECT_TRUE(v->isValidRequestorForSendTypeReturnType(kit::TIFFPboardType, "image/png"));
    EXPECT_FALSE(v->isValidRequestorForSendTypeReturnType(kit::TIFFPboardType, kit::StringPboardType));
    kit::Pasteboard* out = kit::Pasteboard::named("service out");
    ASSERT_TRUE(v->writeSelectionToPasteboardTypes(out, {kit::TIFFPboardType}));
    // The service answers a picture.
    kit::Pasteboard* back = kit::Pasteboard::named("service back");
    back->setForeignData({{kit::TIFFPboardType, *out->dataForType(kit::TIFFPboardType)}});
    ASSERT_TRUE(v->readSelectionFromPasteboard(back));
    ASSERT_EQ(v->glist().size(), 1u);
    Graphic* image = v->glist().front().get();
    EXPECT_EQ(image->className(), "Image");
    const kit::Rect b = image->bounds();
    EXPECT_NEAR(b.origin.x + b.size.width / 2, 120, 1.5);
    EXPECT_NEAR(b.origin.y + b.size.height / 2, 110, 1.5);
    doc->undoChange();
    ASSERT_EQ(v->glist().size(), 1u);
    EXPECT_EQ(v->glist().front().get(), r.get());
    // With nothing selected, only services that take nothing.
    v->deselectAll();
    EXPECT_FALSE(v->isValidRequestorForSendTypeReturnType(kit::TIFFPboardType, ""));
    EXPECT_TRUE(v->isValidRequestorForSendTypeReturnType("", "image/tiff"));
}

}  // namespace
}  // namespace pellum

#include "panels/PanelsStartup.h"

namespace pellum {
namespace {

// The panels registered, so the inspector makes the effect.
class TextEffectService : public Services {
protected:
    void SetUp() override {
        Services::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        panels = registerPanels();
    }
    void TearDown() override {
        Services::TearDown();
        panels = nullptr;
    }
    kit::Ref<kit::Object> panels;
};

TEST_F(TextEffectService, TheServiceMakesOneUndoableTextEffect) {
    ASSERT_EQ(FileOpening::topDocument(), doc.get());
    ASSERT_EQ(call({"org.pellum.Pellum.TextEffect", bytes("Neon sign"), "string:text/plain", "string:1"}), 0);
    ASSERT_EQ(countOf("VXGraphic"), 1);
    doc->undoChange();
    EXPECT_EQ(countOf("VXGraphic"), 0);
    // Only plain text; nothing lands otherwise.
    QString error;
    EXPECT_NE(call({"org.pellum.Pellum.TextEffect", bytes("{\\rtf1 x}"), "string:text/rtf", "string:1"}, &error), 0);
    EXPECT_TRUE(error.contains("Unsupported type")) << error.toStdString();
    EXPECT_EQ(countOf("VXGraphic"), 0);
}

}  // namespace
}  // namespace pellum
