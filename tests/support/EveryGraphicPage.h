// A page that holds a graphic of every kind users place: shapes and paths with effects,
// a pattern fill, rich and boxed text, effect text and text along a path, a group, TIFF
// and EPS pictures (the TIFF with clear and half-clear parts), some turned or flipped.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "canvas/GraphicViewVellix.h"
#include "model/Circle.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"
#include "panels/Pattern.h"
#include "paths/MBezier.h"
#include "paths/MCircle.h"
#include "paths/MPolyBez.h"
#include "paths/MRectangle.h"
#include "paths/PathText.h"
#include "paths/Star.h"
#include "paths/VXGraphic.h"
#include "platform/foundation/Array.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace pellum::test {

constexpr float kEveryPageWidth = 420, kEveryPageHeight = 320;

// A 40 by 30 TIFF: a dark blue frame round a clear middle with a red band across it.
inline kit::Bytes tiffWithClearParts() {
    QImage pixels(40, 30, QImage::Format_ARGB32);
    pixels.fill(qRgba(0, 0, 160, 255));
    for (int y = 6; y < 24; ++y)
        for (int x = 6; x < 34; ++x) pixels.setPixel(x, y, y < 12 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 0, 0));
    return kit::Bitmap(pixels).TIFFRepresentationUsingCompressionFactor(1, 0);
}

inline kit::Bytes twoColourEPS() {
    const std::string eps =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 80 40\n%%EndComments\n"
        "0 0.6 0 setrgbcolor 0 0 40 40 rectfill 0.9 0.6 0 setrgbcolor 40 0 40 40 rectfill showpage\n";
    return kit::Bytes(eps.begin(), eps.end());
}

// A 10-point tile with a green square in its lower left, added to the library as "Checks".
inline void addChecksPattern() {
    auto tile = kit::make<Rectangle>();
    tile->init();
    tile->setBounds({0, 0, 5, 5});
    tile->setFill(1);
    tile->setFillColor(kit::Color::colorWithCalibratedRGB(0, 0.5f, 0, 1).get());
    float box[4] = {0, 0, 10, 10};
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(
        "Checks", box, 1, 10, 10, kit::make<kit::Array>(std::vector<kit::Ref<kit::Object>>{tile}));
    Pattern::addPattern(p.get());
}

template <class G>
kit::Ref<G> placed(kit::Ref<G> g) {
    g->activate();
    g->deselect();
    return g;
}

inline kit::Ref<Image> pictureFrom(const kit::Bytes& data) {
    auto image = kit::make<Image>();
    std::string error;
    if (!image->initWithData(data, &error)) return nullptr;
    return placed(image);
}

// The page; the pattern library must be the program's own (Pattern::registerLibrary).
inline kit::Ref<GraphicViewVellix> everyGraphicPage() {
    addChecksPattern();
    auto page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, kEveryPageWidth, kEveryPageHeight));
    auto add = [&](Graphic* g) { page->insertGraphic(g); };
    auto rgb = [](float r, float g, float b) { return kit::Color::colorWithCalibratedRGB(r, g, b, 1); };

    // Plain shapes, one turned, one mirrored.
    auto box = placed(kit::make<Rectangle>());
    box->setBounds({20, 240, 70, 50});
    box->setFill(1);
    box->setFillColor(rgb(0.2f, 0.4f, 0.8f).get());
    add(box.get());
    auto turned = placed(kit::make<Rectangle>());
    turned->setBounds({110, 250, 60, 30});
    turned->setFill(1);
    turned->setRotation(30);
    add(turned.get());
    // Lines a point wide: a hairline is the thinnest line of each device.
    const float point = 1;
    auto oval = placed(kit::make<Circle>());
    oval->setBounds({190, 240, 50, 40});
    oval->setLineWidth(&point);
    add(oval.get());

    // Effect shapes: a pattern fill, a shadow, a flipped star.
    auto patterned = placed(Graphic::newGraphic<MRectangle>());
    patterned->setDrawRect({260, 230, 60, 60});
    patterned->setPatternName("Checks");
    patterned->getReadyToDisplay();
    add(patterned.get());
    auto shadowed = placed(Graphic::newGraphic<MCircle>());
    shadowed->setDrawRect({340, 240, 50, 40});
    shadowed->changeUseFill(true);
    shadowed->changeUseShadow(true);
    shadowed->getReadyToDisplay();
    add(shadowed.get());

    // A curve, and text along another one.
    auto curve = placed(Graphic::newGraphic<MBezier>());
    const float f[12] = {0, 30, 0, 0, 40, 0, 60, -30, 100, 0, 120, 30};
    curve->setTranslation({20, 190});
    curve->setLengthPointsOps(1, f, nullptr);
    curve->updateAllRects();
    add(curve.get());
    auto effectText = [&](const std::string& s, float size) {
        auto t = Graphic::newGraphic<VXGraphic>();
        t->setFont(kit::Font::fontWithName("Helvetica-Bold", size).get());
        t->setStringValue(s);
        t->setTextColor(rgb(0.7f, 0, 0).get());
        return t;
    };
    {
        std::vector<float> pts = {0, 0, 0, 0, 0, 0, 0, 0, 60, 0, 60, 0, 90, 0, 110, 20, 110, 40};
        std::vector<std::uint8_t> ops = {MPoly::OpMoveto, MPoly::OpLineto, MPoly::OpCurveto};
        auto along = Graphic::newGraphic<MPolyBez>();
        along->initWithPointsOpsLengthOrigin(pts, ops, 2, 160, 160);
        along->changeClosePath(false);
        auto bound = Graphic::newGraphic<PathText>();
        if (bound->initList({kit::Ref<Graphic>(effectText("Along the way", 14).get()), kit::Ref<Graphic>(along.get())}))
            add(placed(bound).get());
    }
    auto effect = placed(effectText("Super", 30));
    effect->setBounds({300, 170, 0, 0});
    effect->changeUseShadow(true);
    effect->getReadyToDisplay();
    add(effect.get());

    // Rich text, and plain text in a box it wraps in.
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Times-Roman;\\f1 Helvetica;}{\\colortbl;\\red200\\green0\\blue0;}"
                            "\\f0\\fs28 Rich {\\b bold} {\\i caf\\'e9} {\\cf1\\f1\\fs20 red}}";
    auto rich = placed(kit::make<TextGraphic>());
    rich->initFromDataIn(&rtf, page.get());
    rich->moveTo({20, 120});
    add(rich.get());
    auto boxed = placed(kit::make<TextGraphic>());
    boxed->setTextFont("Words that wrap inside the box of the text", kit::Font::fontWithName("Helvetica", 12).get());
    boxed->setBounds({20, 40, 110, 60});
    add(boxed.get());

    // A turned group of a box and an oval.
    {
        auto a = placed(kit::make<Rectangle>());
        a->setBounds({160, 40, 40, 30});
        a->setFill(1);
        a->setFillColor(rgb(0.9f, 0.8f, 0.1f).get());
        auto b = placed(kit::make<Circle>());
        b->setBounds({190, 60, 40, 30});
        b->setLineWidth(&point);
        auto group = placed(kit::make<Group>());
        group->initListBounds({kit::Ref<Graphic>(a.get()), kit::Ref<Graphic>(b.get())}, {160, 40, 70, 50});
        group->setRotation(15);
        add(group.get());
    }

    // Pictures: the TIFF over a box so its clear parts show it, scaled; the EPS upright,
    // turned and mirrored.
    auto under = placed(kit::make<Rectangle>());
    under->setBounds({260, 110, 50, 20});
    under->setFill(1);
    under->setFillColor(rgb(0.1f, 0.7f, 0.1f).get());
    add(under.get());
    if (auto tiff = pictureFrom(tiffWithClearParts())) {
        tiff->setBounds({250, 90, 80, 60});
        add(tiff.get());
    }
    if (auto eps = pictureFrom(twoColourEPS())) {
        eps->setBounds({250, 20, 80, 40});
        add(eps.get());
    }
    if (auto eps = pictureFrom(twoColourEPS())) {
        eps->setBounds({340, 90, 60, 30});
        eps->setRotation(20);
        add(eps.get());
    }
    if (auto eps = pictureFrom(twoColourEPS())) {
        eps->setBounds({340, 20, 60, 30});
        eps->flipH();
        add(eps.get());
    }
    return page;
}

}  // namespace pellum::test
