// The box, paragraph and date panes through their widgets, two graphics selected.
#include <QButtonGroup>
#include <QCheckBox>
#include <QSlider>
#include <QWidget>

#include "InspectorFixture.h"
#include "model/BoxGraphic.h"
#include "model/DateTextAttributes.h"
#include "panels/BoxGraphicInspector.h"
#include "panels/TextGraphicInspector.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/Panel.h"

namespace pellum {

// A text with its own colour and alignment, and a date text.
class TextProbe : public Graphic {
    KIT_CLASS(TextProbe)
public:
    // A probe without a colour of its own answers black, so its white component reads 0 until a
    // colour is set.
    kit::Ref<kit::Color> textColor() const override {
        return color_ ? color_ : kit::Color::black();
    }
    // Keeps a copy, so later changes to the caller's colour don't reach the probe; null goes back
    // to the black default.
    void setTextColor(const kit::Color* c) override { color_ = c ? c->copy() : nullptr; }
    int textAlignment() const override { return alignment_; }
    void setTextAlignment(int a) override { alignment_ = a; }
    kit::Ref<kit::Color> color_;
    int alignment_ = 0;
};
KIT_DEFINE_CLASS(TextProbe, Graphic, 0)

class DateProbe : public TextProbe, public DateTextAttributes {
    KIT_CLASS(DateProbe)
public:
    int dateFormatTag() const override { return format; }
    void setDateFormat(int code) override { format = code; }
    bool alwaysUpdate() const override { return update; }
    void setAlwaysUpdate(bool flag) override { update = flag; }
    // A negative code, -2, is what the pane writes when formatting is switched off. The start
    // value of 3 makes that change visible.
    int format = 3;
    bool update = false;
};
KIT_DEFINE_CLASS(DateProbe, TextProbe, 0)

namespace {

using test::InspectorPage;

float white(const kit::Color* c) { return kit::whiteComponent(c); }

struct Small : InspectorPage {
    Small() { c->setGraphicView(&view()); }
    // True if the title of the latest undoable change contains the wording for this key.
    bool titled(const char* key) const {
        return page.undoTitle().find(operationTitle(key)) != std::string::npos;
    }
};

TEST_F(Small, BoxColoursTypesAndStyleUndoPerGraphic) {
    auto* p = dynamic_cast<BoxGraphicInspector*>(c->boxGraphicInspector());
    ASSERT_TRUE(p);
    p->view();
    Graphic* a = put(Graphic::newGraphic<BoxGraphic>());
    Graphic* b = put(Graphic::newGraphic<BoxGraphic>());
    // The two boxes start with different greys, so an undo that gave both the same colour would be
    // caught.
    a->changeColor(kit::Color::colorWithCalibratedWhite(0.2f).get());
    b->changeColor(kit::Color::colorWithCalibratedWhite(0.9f).get());
    // Drops whatever the setup recorded, leaving the pane's edit as the one to undo.
    page.manager.reset();
    p->bgGrayMatrix()->button(2)->click();
    EXPECT_TRUE(titled("Box Color"));
    // The grey buttons step by thirds: button 2 gives 2/3, and button 1 of the text pane below
    // gives 1/3.
    EXPECT_NEAR(white(a->color()), 2.0 / 3, 1e-4);
    EXPECT_NEAR(white(b->color()), 2.0 / 3, 1e-4);
    page.manager.undoChange();
    EXPECT_NEAR(white(a->color()), 0.2, 1e-4);
    EXPECT_NEAR(white(b->color()), 0.9, 1e-4);

    a->changeBorderColor(kit::Color::black().get());
    p->borderColorWell()->takeColorFrom(kit::Color::colorWithCalibratedRGB(0, 0, 1).get());
    EXPECT_TRUE(titled("Box Border Color"));
    EXPECT_EQ(p->borderGrayMatrix()->checkedId(), -1);  // not a grey
    page.manager.undoChange();
    EXPECT_FLOAT_EQ(white(a->borderColor()), 0);

    a->setGraphicType(BoxGraphic::Button);
    b->setGraphicType(BoxGraphic::Groove);
    p->boxTypeMatrix()->button(BoxGraphic::WhiteBezel)->click();
    EXPECT_TRUE(titled("Box Type"));
    EXPECT_EQ(a->graphicType(), BoxGraphic::WhiteBezel);
    page.manager.undoChange();
    EXPECT_EQ(a->graphicType(), BoxGraphic::Button);
    EXPECT_EQ(b->graphicType(), BoxGraphic::Groove);

    // A dragged grey slider changes only the well until it is let go.
    int before = page.manager.numberOfDoneChanges();
    QSlider* s = p->bgGraySlider();
    // Marks the slider as held, so that the value set next counts as part of a drag.
    s->setSliderDown(true);
    s->setValue(300);
    EXPECT_EQ(page.manager.numberOfDoneChanges(), before);
    // The slider counts in thousandths: 300 becomes a white of 0.3.
    EXPECT_NEAR(white(p->bgColorWell()->color()), 0.3, 1e-4);
    s->setSliderDown(false);
    // Letting go records one change for the whole drag, though two boxes take the colour.
    EXPECT_EQ(page.manager.numberOfDoneChanges(), before + 1);
    EXPECT_NEAR(white(b->color()), 0.3, 1e-4);

    // A new box takes the type and, when custom, the colours shown.
    p->styleIsCustomSwitch()->setChecked(true);
    auto fresh = Graphic::newGraphic<BoxGraphic>();
    p->initializeGraphic(fresh.get());
    EXPECT_EQ(fresh->graphicStyle(), 1);
    // The type is the one last clicked in the pane. Undo gave the two selected boxes their old
    // types back, but the pane's choice stayed.
    EXPECT_EQ(fresh->graphicType(), BoxGraphic::WhiteBezel);
    EXPECT_NEAR(white(fresh->color()), 0.3, 1e-4);
}

TEST_F(Small, ParagraphColourAndAlignment) {
    auto* p = dynamic_cast<TextGraphicInspector*>(c->textInspector());
    ASSERT_TRUE(p);
    p->view();
    auto* a = static_cast<TextProbe*>(put(kit::make<TextProbe>()));
    auto* b = static_cast<TextProbe*>(put(kit::make<TextProbe>()));
    a->setTextColor(kit::Color::white().get());
    // Written straight to the field, so the texts start at 0 and 3 and the undo below has to
    // restore each one's own alignment.
    b->alignment_ = 3;
    p->textGrayMatrix()->button(1)->click();
    EXPECT_TRUE(titled("Text Color"));
    EXPECT_NEAR(white(b->textColor().get()), 1.0 / 3, 1e-4);
    page.manager.undoChange();
    EXPECT_FLOAT_EQ(white(a->textColor().get()), 1);
    EXPECT_FLOAT_EQ(white(b->textColor().get()), 0);
    p->alignmentMatrix()->button(2)->click();
    EXPECT_TRUE(titled("Text Alignment"));
    EXPECT_EQ(a->alignment_, 2);
    page.manager.undoChange();
    EXPECT_EQ(a->alignment_, 0);
    EXPECT_EQ(b->alignment_, 3);
    selectOnly(a);
    a->alignment_ = 7;  // no cell has it
    // The field was changed behind the pane's back, so the pane has to be loaded again to notice
    // it.
    p->loadInspectorIn(view().selectedGraphics(), &view());
    EXPECT_EQ(p->alignmentMatrix()->checkedId(), -1);
}

TEST_F(Small, DateEditsAreUnrecordedButMarkTheDocument) {
    auto* p = dynamic_cast<DateTextInspector*>(c->dateInspector());
    ASSERT_TRUE(p);
    p->view();
    auto* a = static_cast<DateProbe*>(put(kit::make<DateProbe>()));
    auto* b = static_cast<DateProbe*>(put(kit::make<DateProbe>()));
    // Adding the graphics may have touched the manager; the reset gives the dirty check below a
    // known start.
    page.manager.reset();
    EXPECT_FALSE(page.manager.isDirty());
    // setChecked() moves the switch without sending a click, so the click that follows is certain
    // to turn it off. The updating switch below is prepared the same way, in the other direction.
    p->isFormattedSwitch()->setChecked(true);
    p->isFormattedSwitch()->click();  // off
    EXPECT_EQ(a->format, -2);
    EXPECT_EQ(b->format, -2);
    EXPECT_EQ(p->formatMatrix()->checkedId(), -1);
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 0);
    EXPECT_TRUE(page.manager.isDirty());
    p->formatMatrix()->button(5)->click();
    // Choosing a format turns the formatted switch back on, so the two controls can't disagree.
    EXPECT_TRUE(p->isFormattedSwitch()->isChecked());
    EXPECT_EQ(b->format, 5);
    p->updatingFixedSwitch()->setChecked(false);
    p->updatingFixedSwitch()->click();
    EXPECT_TRUE(a->update);
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 0);
    b->format = -2;
    // Reads from the graphic into the pane; loadValuesIntoVXG() below goes the other way. The -2
    // taken from this text is therefore what the new one receives.
    p->takeValuesFromVXG(b);
    EXPECT_FALSE(p->isFormattedSwitch()->isChecked());
    // A new date text takes the settings shown.
    auto fresh = kit::make<DateProbe>();
    p->loadValuesIntoVXG(fresh.get());
    EXPECT_EQ(fresh->format, -2);
    // The flag is on because the click on the updating switch reached both selected texts, and
    // this pane last read its values from one of them.
    EXPECT_TRUE(fresh->update);
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

// Every pane is made by name with its class and fits the bay at the panel's default size.
TEST_F(Small, PanesAreMadeByNameAndFitTheBay) {
    struct Row {
        const char* name;
        const char* cls;
    } rows[] = {{"Graphic", "GraphicInspector"},
                {"SizeLoc", "SizeLocInspector"},
                {"ScaleRot", "ScaleRotInspector"},
                {"View", "ViewInspector"},
                {"Align", "AlignInspector"},
                {"BoxGraphic", "BoxGraphicInspector"},
                {"TextGraphic", "TextGraphicInspector"},
                {"DateText", "DateTextInspector"},
                {"EPSImage", "EPSImageInspector"},
                {"TIFFImage", "TIFFImageInspector"},
                {"Arc", "ArcInspector"},
                {"Star", "StarInspector"}};
    // The panel is shown before the bay is measured, so that its layout has been applied and the
    // size is the one a pane really gets.
    c->inspectorPanel()->widget()->show();
    QSize bay = c->bayOne()->size();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        kit::Ref<InspectorGV> pane = c->allocInspectorChildBay(r.name, 1);
        ASSERT_TRUE(pane);
        // The short name selects the pane and the class name confirms which one was made, so a
        // mix-up between two names fails here.
        EXPECT_EQ(pane->className(), r.cls);
        QWidget* v = pane->view();
        ASSERT_TRUE(v);
        // The size hint is the room the pane's layout asks for. Comparing it, rather than the
        // current size, shows a pane that would be squeezed or cut off in the bay.
        EXPECT_LE(v->sizeHint().width(), bay.width())
            << v->sizeHint().width() << " > " << bay.width();
        EXPECT_LE(v->sizeHint().height(), bay.height())
            << v->sizeHint().height() << " > " << bay.height();
    }
    c->inspectorPanel()->widget()->hide();
}

}  // namespace
}  // namespace pellum
