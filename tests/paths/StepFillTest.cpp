// Stepped fills: on the screen they are painted in one image through the clip; that image
// shows what painting the steps one by one shows, and the PostScript is the steps one by one.
#include <QFile>
#include <functional>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "paths/MCircle.h"
#include "paths/MPolyLine.h"
#include "paths/MRectangle.h"
#include "platform/graphics/PSWriter.h"

using namespace pellum;
using namespace pellum::test;

namespace {

class StepFill : public EffectTest {};

struct FillCase {
    const char* name;
    int direction;
    bool lines;
    bool copies;
};

const FillCase kCases[] = {
    {"bands-down", 0, false, false},  {"bands-across", 1, false, true}, {"fan", 2, false, false},
    {"ovals", 3, false, true},        {"bands-down-lines", 0, true, true}, {"bands-across-lines", 1, true, false},
    {"fan-lines", 2, true, true},     {"ovals-lines", 3, true, false},
};

void applyFill(MetaGraphic& g, const FillCase& c, int steps) {
    g.changeUseOutline(false);
    g.changeUseFill(true);
    g.changeFillDirection(c.direction);
    g.changeNumFillSteps(steps);
    g.changeFillStartColor(kit::Color::colorWithCalibratedRGB(0.9f, 0.1f, 0.1f, 1).get());
    g.changeFillEndColor(kit::Color::colorWithCalibratedRGB(0.1f, 0.2f, 0.9f, 1).get());
    if (c.lines) {
        g.changeClipWithLines(true);
        g.changeFillUnderLines(true);
        g.changeFillUnderLineColor(kit::Color::colorWithCalibratedRGB(1, 0.9f, 0.3f, 1).get());
        const float w = 1.5f;
        g.changeFillLineWidth(&w);
    }
    if (c.copies) {
        g.changeUseMultiple(true);
        g.changeNumber(3);
        const kit::Point d{7, -5};
        g.changeDeltaXandY(&d);
        g.changeFillTopCopy(false);
    }
}

// A closed polygon with a notch, so the clip is no rectangle.
kit::Ref<MPoly> polygon(const FillCase& c, int steps) {
    auto g = Graphic::newGraphic<MPolyLine>();
    const float f[12] = {0, 0, 90, 8, 70, 45, 45, 30, 20, 70, 3, 40};
    g->setTranslation({40.3f, 50.6f});
    g->setLengthPointsOps(5, f, nullptr);
    g->changeClosePath(true);
    applyFill(*g, c, steps);
    g->updateAllRects();
    g->deselect();
    return g;
}

// A turned, stretched rectangle: the steps drawn under a matrix with rotation and scale.
kit::Ref<MetaGraphic> turnedRectangle(const FillCase& c, int steps) {
    auto g = Graphic::newGraphic<MRectangle>();
    g->setDrawRect({60.2f, 70.7f, 80, 50});
    applyFill(*g, c, steps);
    g->setRotation(28);
    const float sx = 1.3f;
    g->changeXscale(&sx);
    g->getReadyToDisplay();
    g->deselect();
    return kit::Ref<MetaGraphic>(g);
}

std::string postScriptOf(MetaGraphic& g) {
    kit::PSWriter w;
    {
        kit::ScopedContext scope(&w);
        g.draw(kit::Rect());
    }
    return w.takeText();
}

std::string fileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "(missing " + path.toStdString() + ")";
    return f.readAll().toStdString();
}

// The text the steps wrote when they were always drawn one by one, byte for byte.
TEST_F(StepFill, PostScriptIsTheStepsOneByOne) {
    for (const FillCase& c : kCases) {
        kit::Ref<MPoly> g = polygon(c, 6);
        EXPECT_EQ(postScriptOf(*g), fileText(QString(PELLUM_TEST_DATA "/paths/stepfill/%1.ps").arg(c.name))) << c.name;
        kit::Ref<MetaGraphic> r = turnedRectangle(c, 5);
        EXPECT_EQ(postScriptOf(*r), fileText(QString(PELLUM_TEST_DATA "/paths/stepfill/turned-%1.ps").arg(c.name)))
            << c.name;
    }
}

}  // namespace
