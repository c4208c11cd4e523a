// Decorative boxes: no rotation, scaling that changes the size, the standard and fancy
// looks, unknown types and the archive.
#include <gtest/gtest.h>

#include "TrackingFakes.h"
#include "model/BoxGraphic.h"

namespace pellum::testing {
namespace {

// Style 0 is the standard look and 1 the fancy one; the drawing tests below choose between them
// here.
kit::Ref<BoxGraphic> box(kit::Rect r, int type, int style) {
    auto g = Graphic::newGraphic<BoxGraphic>();
    g->setBounds(r);
    g->setGraphicType(type);
    g->setGraphicStyle(style);
    return g;
}

TEST(BoxGraphicGeometry, RefusesRotationAndScalesItsSize) {
    auto g = Graphic::newGraphic<BoxGraphic>();
    EXPECT_EQ(g->graphicType(), BoxGraphic::Groove);
    EXPECT_EQ(&g->plainGraphic(), &BoxGraphic::classObject());
    g->setBounds({0, 0, 100, 50});
    // The request is dropped whole: the angle stays 0 and the rotationSet flag is not raised
    // either.
    g->setRotation(30);
    EXPECT_EQ(g->rotation(), 0);
    EXPECT_FALSE(g->g2Flags() & G2Flags::rotationSet);
    // Callers holding a Graphic reach the box's own behaviour.
    Graphic& base = *g;
    const float thirty = 30;
    base.changeRotation(&thirty);
    EXPECT_EQ(base.rotation(), 0);
    EXPECT_FALSE(base.g2Flags() & G2Flags::rotationSet);
    const float two = 2;
    // Scaling a box resizes its bounds as well as recording the factor: 100 x 50 at scale 1
    // becomes 200 x 100 at scale 2.
    base.scaleBy(&two);
    EXPECT_EQ(g->bounds(), (kit::Rect{0, 0, 200, 100}));
    EXPECT_EQ(g->xscale(), 2);
    EXPECT_EQ(g->yscale(), 2);
    const float one = 1;
    // The new scale is absolute, not a further factor: the height goes from 100 at scale 2 back to
    // 50 at scale 1, and the width is left alone.
    base.changeYscale(&one);
    EXPECT_EQ(g->bounds().size.height, 50);
    // Each side changes by new scale over old: the width by 4/2, from 200 to 400, and the height
    // by 2/1, from 50 to 100.
    base.changeXscaleAndYscale(4, 2);
    EXPECT_EQ(g->bounds().size, (kit::Size{400, 100}));
    // The pointer form takes both scales in one point, x for the width and y for the height, so
    // 400 x 100 shrinks to 200 x 50.
    const kit::Point pair{2, 1};
    base.changeXscaleAndYscalePtr(&pair);
    EXPECT_EQ(g->bounds().size, (kit::Size{200, 50}));
}

TEST(BoxGraphicGeometry, ShowsTheBoxAndSizePanes) {
    auto g = box({0, 0, 40, 40}, BoxGraphic::Button, 0);
    const Graphic& base = *g;
    EXPECT_EQ(base.firstInspector(), nullptr);  // no controller yet
    ScopedFakeApp fake;
    FakeInspector& c = fake.app.inspectorController;
    g->setLastFirstInspector(&c.first);
    g->setLastSecondInspector(&c.second);
    // A remembered pane does not replace the box's own.
    EXPECT_EQ(base.firstInspector(), &c.box);
    EXPECT_EQ(base.defaultInspector(), &c.box);
    EXPECT_EQ(base.secondInspector(), &c.sizeLoc);
}

TEST(BoxGraphicDrawing, FancyButtonUsesTheGraphicsColours) {
    auto g = box({8, 8, 48, 48}, BoxGraphic::Button, 1);
    // The border colour shows only in the inner edge and the graphic's colour in the fill; the
    // outer edge stays black and white whatever the two are.
    g->changeBorderColor(kit::Color::red().get());
    g->changeColor(kit::Color::colorWithCalibratedRGB(0, 0, 1).get());
    Rendering r = render(*g);
    EXPECT_TRUE(matchesReference(r.image, "box-fancy-button"));
    // Sample points have y growing upwards. The box covers 8 up to 56 both ways, so its outermost
    // pixels are 8 and 55 and the inner edge lies at 9 and 54.
    EXPECT_EQ(r.at(30, 8), QColor(Qt::black));    // outer bottom
    EXPECT_EQ(r.at(55, 30), QColor(Qt::black));   // outer right
    EXPECT_EQ(r.at(30, 55), QColor(Qt::white));   // outer top
    EXPECT_EQ(r.at(8, 30), QColor(Qt::white));    // outer left
    EXPECT_EQ(r.at(30, 9), QColor(Qt::red));      // inner bottom
    EXPECT_EQ(r.at(54, 30), QColor(Qt::red));     // inner right
    EXPECT_EQ(r.at(30, 30), QColor(0, 0, 255));   // the fill
}

TEST(BoxGraphicDrawing, StandardLooks) {
    for (int type : {BoxGraphic::Button, BoxGraphic::Groove, BoxGraphic::WhiteBezel}) {
        auto g = box({8, 8, 48, 48}, type, 0);
        g->changeColor(kit::Color::red().get());  // plays no part
        // The type's number is part of the picture's name, so renumbering the types would also
        // mean renaming the reference pictures.
        EXPECT_TRUE(matchesReference(render(*g).image, "box-standard-" + std::to_string(type)));
    }
}

TEST(BoxGraphicDrawing, UnknownTypesDrawNothingButSucceed) {
    for (int style : {0, 1}) {
        // Type 5 is none of the known looks. Drawing still reports success, and both the corner
        // and the middle keep the white of the background.
        auto g = box({8, 8, 48, 48}, 5, style);
        EXPECT_TRUE(g->draw());
        Rendering r = render(*g);
        EXPECT_EQ(r.at(8, 8), QColor(Qt::white));
        EXPECT_EQ(r.at(30, 30), QColor(Qt::white));
    }
}

TEST(BoxGraphicArchive, RoundTrip) {
    // WhiteBezel differs from the Groove that a new box starts with, so a type lost in the archive
    // would show.
    auto g = box({1, 2, 30, 40}, BoxGraphic::WhiteBezel, 1);
    auto back = roundTrip(*g);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->graphicType(), BoxGraphic::WhiteBezel);
    EXPECT_EQ(back->graphicStyle(), 1);
    EXPECT_TRUE(back->isEqual(g.get()));
}

}  // namespace
}  // namespace pellum::testing
