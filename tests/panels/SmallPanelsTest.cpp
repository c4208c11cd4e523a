// The number and string prompts, the information panel, the drop button and the covering views.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "model/SplashTimeMonitor.h"
#include "panels/GetValue.h"
#include "panels/HelpCoverView.h"
#include "panels/Info.h"
#include "panels/TBDragButton.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Pasteboard.h"
#include "tests/panels/InspectorFixture.h"

using namespace pellum;

namespace {

// Answers the next modal run by typing the text and pressing OK, or Cancel.
void answerWith(QLineEdit* field, EditorController* panel, const char* text, bool confirm) {
    // The hook runs later, inside runModal, when this function has already returned, so it
    // captures by value. Only the text's pointer is copied, so the text must outlive the modal
    // run.
    kit::Application::shared().setModalTestHook([=](kit::Window*) {
        field->setText(text);
        (confirm ? panel->okButton() : panel->revertButton())->click();
    });
}

// The hook is shared by the whole process and holds pointers to one test's panel. Clearing it in a
// destructor also covers a test that leaves early.
struct ModalHookReset {
    ~ModalHookReset() { kit::Application::shared().setModalTestHook({}); }
};

}  // namespace

TEST(GetValue, AnswersTheConfirmedNumberOrMinusOne) {
    ModalHookReset reset;
    GetValue* panel = GetValue::new_();
    // A second call gives the same panel, so the field still holds the last case's text when the
    // next case begins.
    EXPECT_EQ(panel, GetValue::new_());
    struct Case {
        const char* typed;
        bool confirm;
        // Cancel and an empty field both answer -1, while "-3" confirmed comes back as -3, so
        // other negative numbers are passed through.
        int answer;
    } const cases[] = {{"12", true, 12}, {"12", false, -1}, {"", true, -1}, {"-3", true, -3}};
    for (const Case& k : cases) {
        answerWith(panel->numberField(), panel, k.typed, k.confirm);
        EXPECT_EQ(panel->runModal(), k.answer) << k.typed << " " << k.confirm;
        EXPECT_FALSE(panel->window()->isVisible());
    }
}

TEST(GetStringValue, AnEmptyAnswerIsNoAnswer) {
    ModalHookReset reset;
    GetStringValue* panel = GetStringValue::instance();
    answerWith(panel->stringField(), panel, "Stripes", true);
    EXPECT_EQ(panel->runModalForString("old"), "Stripes");
    answerWith(panel->stringField(), panel, "Stripes", false);
    EXPECT_EQ(panel->runModalForString("old"), std::nullopt);
    // OK on an empty field gives nullopt just as Cancel does, so a caller has one case to handle.
    answerWith(panel->stringField(), panel, "", true);
    EXPECT_EQ(panel->runModalForString("old"), std::nullopt);
    // The field starts with the string given.
    kit::Application::shared().setModalTestHook([panel](kit::Window*) { panel->okButton()->click(); });
    // The run before left the field empty and this hook types nothing, so "kept" can only have
    // come from the argument.
    EXPECT_EQ(panel->runModalForString("kept"), "kept");
}

TEST(Info, ShowsTheLoginNameAndTheVersion) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    kit::Ref<Info> info = Info::new_();
    // Unlike GetValue::new_, each call here makes another panel. The first is still held, so the
    // two addresses cannot coincide.
    EXPECT_NE(info.get(), Info::new_().get());
    EXPECT_EQ(info->youAreField()->text().toStdString(), pw->pw_name);
    EXPECT_EQ(info->versionField()->text().toStdString(), SplashTimeMonitor::versionString());
    info->showPanel();
    EXPECT_TRUE(info->window()->isVisible());
    info->window()->orderOut();
}

namespace {

// Plays the two events Qt sends for a drop. A refused enter ends it with false, as Qt delivers no
// drop to a widget that refused the drag.
bool drop(TBDragButton& button, QMimeData& data) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&button, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&button, &dropped);
    return dropped.isAccepted();
}

}  // namespace

TEST(TBDragButton, HandsEachDroppedValueToItsTarget) {
    TBDragButton button("View");
    std::vector<std::string> got;
    button.setDragAction([&](const std::string& v) { got.push_back(v); });
    button.setAcceptableTypes({kit::FilenamesPboardType, kit::StringPboardType});
    EXPECT_TRUE(button.acceptDrops());
    // The offered types are searched for one the button accepts: "image/tiff" is passed over and
    // the string type returned. With no match the result is nullopt.
    EXPECT_EQ(button.hasMyType({"image/tiff", kit::StringPboardType}), kit::StringPboardType);
    EXPECT_EQ(button.hasMyType({"image/tiff"}), std::nullopt);

    QMimeData files;
    // The web address between the two files is left out and the rest keep their order, so b comes
    // before a.
    files.setUrls({QUrl::fromLocalFile("/tmp/b.tiff"), QUrl("https://example.org/x.tiff"), QUrl::fromLocalFile("/tmp/a.tiff")});
    EXPECT_TRUE(drop(button, files));
    EXPECT_EQ(got, (std::vector<std::string>{"/tmp/b.tiff", "/tmp/a.tiff"}));

    got.clear();
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/x.tiff")});
    EXPECT_FALSE(drop(button, remote));
    QMimeData text;
    text.setText("Stripes");
    EXPECT_TRUE(drop(button, text));
    QMimeData foreign;
    foreign.setData("image/tiff", "II*");
    EXPECT_FALSE(drop(button, foreign));
    // Checked after the last drop, this also shows that the two refused drops never reached the
    // action.
    EXPECT_EQ(got, (std::vector<std::string>{"Stripes"}));
}

namespace pellum::test {

TEST_F(InspectorPage, ADroppedImageFileBecomesThePageBackground) {
    c->loadInspectorsIn({}, &view());
    auto* button = dynamic_cast<TBDragButton*>(c->viewButton());
    ASSERT_NE(button, nullptr);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(PELLUM_SOURCE_DIR "/../shared/corpus/tiff/cmyk8-lzw.tif")});
    EXPECT_TRUE(drop(*button, files));
    EXPECT_TRUE(view().hasImage());
    // The path is kept as it was dropped, with its "/../" still in it.
    EXPECT_EQ(view().templateImagePath(), PELLUM_SOURCE_DIR "/../shared/corpus/tiff/cmyk8-lzw.tif");
    EXPECT_EQ(c->inspectorInBayOne(), c->viewInspector());
}

}  // namespace pellum::test

TEST(HelpCoverView, PassesTheClickToTheControlItCovers) {
    kit::Ref<kit::View> control = kit::make<kit::View>(kit::Rect(10, 10, 50, 20));
    HelpCoverView cover(kit::Rect(0, 0, 100, 40));
    cover.setRealUIObject(control.get());
    // The point (20, 15) lies in both the cover and the control, so the control is returned
    // instead of the cover. At x = 120 the point is past the cover's right edge at 100, and
    // nothing is hit.
    EXPECT_EQ(cover.hitTest({20, 15}), control.get());
    EXPECT_EQ(cover.hitTest({120, 15}), nullptr);
    AcceptingView accepting;
    EXPECT_TRUE(accepting.isFlipped());
    EXPECT_TRUE(AcceptingView::acceptsFirstMouse());
}
