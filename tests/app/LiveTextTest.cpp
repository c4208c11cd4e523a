// Text typed into a document window through Qt's own key events, and the document's
// text commands.
#include <QKeyEvent>

#include "DocumentWindowFixture.h"
#include "app/DrawSpellText.h"
#include "model/DateText.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Application.h"

namespace pellum {
namespace {

struct LiveText : testing_support::DocumentWindowFixture {
    void key(int k, const QString& text) {
        QWidget* w = doc->window()->widget();
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &release);
    }
    void typeText(const QString& s) {
        for (QChar c : s) key(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_Space, QString(c));
    }
};

TEST_F(LiveText, KeysTypeIntoTheTextAndAClickElsewhereEnds) {
    AppVellix::shared()->setCurrentGraphic(&TextGraphic::classObject());
    drag(page(100, 300), page(100, 300), 1);
    ASSERT_EQ(canvas->glist().size(), 1u);
    auto* t = kit::cast<TextGraphic>(canvas->glist().front().get());
    ASSERT_TRUE(t && t->isEditing());
    // The document's rich field editor does the editing.
    auto* fe = dynamic_cast<DrawSpellText*>(doc->window()->firstResponder());
    ASSERT_TRUE(fe);
    typeText("Hi you");
    key(Qt::Key_Return, "\r");
    key(Qt::Key_Tab, "\t");
    typeText("x");
    EXPECT_EQ(fe->string(), "Hi you\n\tx");
    EXPECT_GT(fe->frame().size.width, 5);
    // The application's text commands reach the main window's field editor.
    AppVellix::shared()->centerText(nullptr);
    EXPECT_EQ(fe->alignment(), kit::CenterTextAlignment);
    AppVellix::shared()->leftJustifyText(nullptr);
    EXPECT_EQ(fe->alignment(), kit::LeftTextAlignment);
    // The Text menu's alignment acts on the text being edited, recording nothing.
    const std::string before = undoTitle();
    canvas->setTextAlignment(kit::RightTextAlignment);
    EXPECT_EQ(fe->alignment(), kit::RightTextAlignment);
    EXPECT_EQ(undoTitle(), before);
    canvas->setTextAlignment(kit::LeftTextAlignment);

    // Saving takes the typed text into its graphic first.
    DocumentTamberDesign::setSaveHandler([t](DocumentTamberDesign*) { return !t->isEditing() && t->string() == "Hi you\n\tx"; });
    EXPECT_TRUE(doc->save(nullptr));
    DocumentTamberDesign::setSaveHandler(nullptr);
    EXPECT_FALSE(t->isEditing());

    AppVellix::shared()->setCurrentGraphic(nullptr);
    drag(page(400, 100), page(400, 100), 1);
    EXPECT_FALSE(t->isEditing());
    EXPECT_EQ(t->string(), "Hi you\n\tx");
    EXPECT_EQ(undoTitle(), "Undo End Editing");
    EXPECT_EQ(t->string(), "Hi you\n\tx");
    EXPECT_EQ(AppTamberDesign::mainFieldEditor(), nullptr);  // the commands are off again
}

// The window shows the I-beam with the text tool and while a text is edited, with any tool.
TEST_F(LiveText, TheIBeamShowsWithTheTextToolAndWhileEditing) {
    QWidget* w = doc->window()->widget();
    AppVellix::shared()->setCurrentGraphic(&Rectangle::classObject());
    EXPECT_NE(w->cursor().shape(), Qt::IBeamCursor);
    AppVellix::shared()->setCurrentGraphic(&TextGraphic::classObject());
    EXPECT_EQ(w->cursor().shape(), Qt::IBeamCursor);
    drag(page(100, 300), page(100, 300), 1);
    ASSERT_EQ(canvas->glist().size(), 1u);
    auto* t = kit::cast<TextGraphic>(canvas->glist().front().get());
    ASSERT_TRUE(t && t->isEditing());
    EXPECT_TRUE(canvas->isEditing());
    EXPECT_EQ(w->cursor().shape(), Qt::IBeamCursor);
    typeText("a");
    AppVellix::shared()->setCurrentGraphic(nullptr);  // another tool ends the editing
    EXPECT_FALSE(canvas->isEditing());
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    // Editing again with the arrow (as a double click does), then a click elsewhere.
    ASSERT_TRUE(t->editIn(nullptr, canvas));
    EXPECT_EQ(w->cursor().shape(), Qt::IBeamCursor);
    kit::Responder* editor = doc->window()->firstResponder();
    canvas->adjustFirstResponderIfNecessary();  // the editor keeps the keys
    EXPECT_EQ(doc->window()->firstResponder(), editor);
    EXPECT_TRUE(canvas->isEditing());
    drag(page(400, 100), page(400, 100), 1);
    EXPECT_FALSE(canvas->isEditing());
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    doc->window()->makeFirstResponder(doc->window());
    canvas->adjustFirstResponderIfNecessary();
    EXPECT_EQ(doc->window()->firstResponder(), canvas->hostView());
}

TEST_F(LiveText, FieldEditorsByClientAndInsertDate) {
    kit::Window* w = doc->window();
    auto text = kit::make<TextGraphic>();
    auto box = kit::make<Rectangle>();
    kit::TextView* rich = doc->windowWillReturnFieldEditorToObject(w, text.get());
    kit::TextView* plain = doc->windowWillReturnFieldEditorToObject(w, box.get());
    ASSERT_TRUE(rich && plain);
    EXPECT_NE(rich, plain);
    EXPECT_TRUE(rich->richText);
    EXPECT_FALSE(plain->richText);
    EXPECT_EQ(doc->windowWillReturnFieldEditorToObject(w, nullptr), rich);
    EXPECT_EQ(doc->windowWillReturnFieldEditorToObject(w, doc->canvas()->hostView()), nullptr);

    ASSERT_TRUE(w->tryToPerform("insertDate:", nullptr));
    ASSERT_EQ(canvas->glist().size(), 1u);
    auto* date = kit::cast<DateText>(canvas->glist().front().get());
    ASSERT_TRUE(date);
    kit::Rect b = canvas->bounds();
    EXPECT_EQ(date->bounds(), kit::Rect(b.size.width - 224, b.size.height - 48, 200, 24));
    EXPECT_EQ(date->dateFormatTag(), 5);
    EXPECT_FALSE(date->string().empty());
    doc->undoChange();
    EXPECT_TRUE(canvas->glist().empty());
}

}  // namespace
}  // namespace pellum
