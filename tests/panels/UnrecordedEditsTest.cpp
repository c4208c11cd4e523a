// Inspector edits that keep no undo record still mark their document edited, so closing
// the window asks before their work is lost; recorded edits leave that to the undo list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QTest>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "model/Rectangle.h"
#include "panels/ArcInspector.h"
#include "panels/LineView.h"
#include "panels/MultipleInspector.h"
#include "panels/ObjectRadiusInspector.h"
#include "panels/OutlineInspector.h"
#include "panels/PanelsStartup.h"
#include "panels/ShadowInspector.h"
#include "panels/SliderDualActing.h"
#include "panels/TextEffectPanes.h"
#include "panels/VellixController.h"
#include "paths/Arc.h"
#include "paths/MRectangle.h"
#include "paths/MRoundBox.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/ColorWell.h"

namespace pellum {
namespace {

// Fixture with a whole application, its panels and one open document, since the edited mark
// belongs to the document and not to a pane.
struct UnrecordedEdits : ::testing::Test {
    kit::Ref<AppVellix> app;
    kit::Ref<kit::Object> panels;
    kit::Ref<DocumentVellix> doc;
    VellixController* c = nullptr;

    void SetUp() override {
        DefaultsTB::sharedInstance();
        // The application is shared by the process. If one exists it is used, and app stays null,
        // so this fixture owns only an application it made itself.
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        AppServices::setShared(AppVellix::shared());
        panels = registerPanels();
        doc = DocumentVellix::newDocument();
        c = dynamic_cast<VellixController*>(AppVellix::shared()->inspector());
        ASSERT_TRUE(c && doc && doc->canvas());
        c->setGraphicView(doc->canvas());
    }
    void TearDown() override {
        // Runs even when SetUp stopped at its assertion, hence the check. The document goes first,
        // then the panels and the shared services, the reverse of the order they were set up in.
        if (doc) doc->closeWindowNow();
        doc = nullptr;
        panels = nullptr;
        AppServices::setShared(nullptr);
    }
    // Only these graphics, all selected.
    void select(const std::vector<kit::Ref<Graphic>>& list) {
        GraphicView* v = doc->canvas();
        v->mutableGlist().clear();
        for (const auto& g : list) {
            g->select();
            v->mutableGlist().push_back(g);
        }
        // The list was filled directly, so the canvas has to collect its selection again from the
        // graphics just marked. Without this step the panes would work on the old selection.
        v->getSelection();
    }
    template <class T>
    kit::Ref<T> effect(kit::Rect r) {
        auto g = Graphic::newGraphic<T>();
        g->setDrawRect(r);
        g->getReadyToDisplay();
        return g;
    }
    kit::Ref<Arc> arc() {
        auto a = Graphic::newGraphic<Arc>();
        a->updateRadiusCenter(40, 100, 100);
        return a;
    }
    template <class P>
    P* shown(InspectorGV* pane) {
        // The pane has to be loaded after the graphics are selected, so the rows below call this
        // from their edit step and not earlier.
        c->loadInspector(pane);
        return dynamic_cast<P*>(pane);
    }
};

TEST_F(UnrecordedEdits, MarkTheDocumentEditedWithoutAnUndoEntry) {
    // The steps are stored as functions because the rows are built before any of them runs. They
    // refer to the locals of this test, which outlive the loop.
    struct Row {
        const char* what;
        std::function<void()> select;
        std::function<void()> edit;
        std::function<bool()> changed;
    };
    auto box = effect<MRectangle>({10, 10, 80, 60});
    auto round = effect<MRoundBox>({10, 10, 80, 60});
    auto text = Graphic::newGraphic<VXGraphic>();
    text->setStringValue("Kern");
    auto plain = Graphic::newGraphic<Rectangle>();
    plain->setBounds({200, 200, 30, 30});
    auto arc1 = arc(), arc2 = arc();
    kit::Ref<kit::Color> green = kit::Color::colorWithCalibratedRGB(0, 1, 0);
    const Row rows[] = {
        {"shadow colour", [&] { select({box}); },
         [&] { shown<ShadowInspector>(c->shadow())->colorWell()->takeColorFrom(green.get()); },
         [&] { return box->shadColor() && box->shadColor()->isEqual(green.get()); }},
        {"reduction of copies", [&] { select({box}); },
         [&] {
             QLineEdit* f = shown<MultipleInspector>(c->multiple())->reductionField();
             f->setText("0.25");
             // Setting the text does not apply it; the Return key is what sends the field's
             // action.
             QTest::keyClick(f, Qt::Key_Return);
         },
         [&] { return box->multipleReduction() == 0.25f; }},
        {"corner radius in percent", [&] { select({round}); },
         [&] {
             auto* p = shown<ObjectRadiusInspector>(c->objectRadiusPane());
             // The click does two things: it flips the switch and applies a radius. Undoing the
             // radius brings the number of changes back to where it was, so what remains is the
             // switch alone.
             p->absoluteRelativeMatrix()->button(1)->click();
             doc->undoChange();  // the radius it applies is recorded; the switch is not
         },
         [&] { return round->radiusIsRelative(); }},
        {"kerning", [&] { select({text}); },
         [&] {
             auto* p = shown<FontKernInspector>(c->fontKern());
             p->kernOut();
         },
         [&] { return text->useKern(); }},
        {"arc angle with a rectangle", [&] { select({arc1, plain}); },
         [&] {
             auto* p = shown<ArcInspector>(c->arcInspector());
             // The rectangle in the selection has no start angle, so the edit has to reach the arc
             // and pass over the other graphic.
             p->startAngleSlider()->setFloatValue(30);
             p->changeTheStartAngle();
         },
         [&] { return arc1->startAngle() == 30; }},
        {"radius of two arcs", [&] { select({arc1, arc2}); },
         [&] {
             auto* p = shown<ArcInspector>(c->arcInspector());
             p->radiusSlider()->setFloatValue(70);
             p->changeTheRadius();
         },
         [&] { return arc2->radius() == 70; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.select();
        // Selecting comes before the clean mark, so only the edit itself can make the document
        // dirty.
        doc->clean();
        ASSERT_FALSE(doc->isDirty());
        const int before = doc->numberOfDoneChanges();
        r.edit();
        EXPECT_TRUE(r.changed());
        // An unchanged count shows that the edit left no entry, so the dirty mark checked below
        // cannot come from the undo list.
        EXPECT_EQ(doc->numberOfDoneChanges(), before);
        EXPECT_FALSE(doc->canUndo() && doc->numberOfDoneChanges() > before);
        EXPECT_TRUE(doc->isDirty());
        EXPECT_TRUE(doc->isDocumentEdited());
    }
}

TEST_F(UnrecordedEdits, ARecordedEditUndoneLeavesTheDocumentClean) {
    auto box = effect<MRectangle>({10, 10, 80, 60});
    select({box});
    doc->clean();
    auto* o = shown<OutlineInspector>(c->outline());
    LineWidthView* strip = o->lineWidthView();
    strip->resize(125, 24);
    // At 125 wide, each of the 25 steps takes 5 pixels. The click lands at 6.5 * 5 = 32.5, cut to
    // 32, inside the step from 30 to 35, which stands for width 6.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(int(6.5f * strip->width() / 25), 12));
    EXPECT_FLOAT_EQ(box->outWidth(), 6);
    EXPECT_TRUE(doc->isDirty());
    doc->undoChange();
    // The recorded edit was the only one since the clean mark, so undoing it brings the document
    // back to that state.
    EXPECT_FALSE(doc->isDirty());
    EXPECT_FALSE(doc->isDocumentEdited());
}

}  // namespace
}  // namespace pellum
