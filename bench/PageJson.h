// Pages of the shared benchmark files: ovals, rounded boxes, lines and texts read from
// their JSON form into a canvas.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "canvas/GraphicView.h"
#include "model/Circle.h"
#include "model/Line.h"
#include "model/RoundBox.h"
#include "model/TextGraphic.h"

namespace bench {

// Channels run 0 to 255 in the file and 0 to 1 in the colour: [255, 51, 0] gives 1, 0.2, 0. A
// missing colour or channel reads as 0, so an item with no colour at all comes out black.
inline kit::Ref<kit::Color> rgb(const QJsonValue& v) {
    QJsonArray a = v.toArray();
    return kit::Color::colorWithCalibratedRGB(float(a.at(0).toDouble() / 255), float(a.at(1).toDouble() / 255),
                                              float(a.at(2).toDouble() / 255));
}

// The page of the file; texts become rich-text graphics in the font and size given.
inline kit::Ref<pellum::GraphicView> pageFromJson(const std::string& file, const char* program) {
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", program, file.c_str());
        // Ends the whole process, so callers get a page back or don't return at all.
        std::exit(1);
    }
    // Text that doesn't parse gives an empty object, and from it an empty page of the default 612
    // by 792 points, with no message.
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    QJsonArray size = root.value("page").toArray();
    auto page = kit::make<pellum::GraphicView>(
        kit::Rect(0, 0, float(size.at(0).toDouble(612)), float(size.at(1).toDouble(792))));
    const float radius = 25;
    for (const QJsonValue& item : root.value("graphics").toArray()) {
        QJsonObject o = item.toObject();
        const QString kind = o.value("kind").toString();
        const kit::Rect r(float(o.value("x").toDouble()), float(o.value("y").toDouble()), float(o.value("w").toDouble()),
                          float(o.value("h").toDouble()));
        kit::Ref<pellum::Graphic> g;
        if (kind == "text") {
            auto t = pellum::Graphic::newGraphic<pellum::TextGraphic>();
            // Set again after the text, so that the file's rectangle stands whatever setting the
            // text does to the bounds.
            t->setBounds(r);
            kit::Ref<kit::Font> font = kit::Font::fontWithName(o.value("font").toString("Helvetica").toStdString(),
                                                               float(o.value("size").toDouble(12)));
            t->setTextFontAlignmentView(o.value("text").toString().toStdString(), font.get(), 0, nullptr);
            t->setTextColor(rgb(o.value("fill")).get());
            t->setBounds(r);
            t->deselect();
            // Texts join the list here and skip the border and fill steps below; their "fill" is
            // the colour of the letters.
            page->mutableGlist().push_front(t);
            continue;
        }
        // An item of a kind not named here is passed over silently.
        if (kind == "oval") g = pellum::Graphic::newGraphic<pellum::Circle>();
        else if (kind == "roundbox") {
            auto box = pellum::Graphic::newGraphic<pellum::RoundBox>();
            box->setRadius(&radius);
            g = box;
        } else if (kind == "line") g = pellum::Graphic::newGraphic<pellum::Line>();
        else continue;
        g->setBounds(r);
        float width = float(o.value("linewidth").toDouble(1));
        g->setLineWidth(&width);
        g->changeBorderColor(rgb(o.value("line")).get());
        g->setFramed(true);
        // A line's "fill" entry is ignored; only closed shapes take one.
        if (kind != "line") {
            g->setFillColor(rgb(o.value("fill")).get());
            g->setFill(2);
        }
        g->deselect();
        // Items A, B, C end up as C, B, A, with the front-most first.
        page->mutableGlist().push_front(g);  // the file lists back to front
    }
    return page;
}

}  // namespace bench
