// A canvas on a window with a scripted event source, for creation and resizing by the
// mouse event by event, and picture helpers that compare renderings with reference PNGs.
#pragma once

#include <QDir>
#include <QImage>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GraphicFakes.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

namespace pellum::testing {

using kit::EventType;

inline kit::Event mouse(EventType type, float x, float y, double t, std::uint32_t flags = 0) {
    return kit::Event::mouse(type, {x, y}, t, flags);
}

// A page canvas shown by a view of a window whose events come from a script. The view
// sits at the window's origin, so window and canvas coordinates agree.
class TrackingCanvas : public FakeCanvas {
public:
    kit::Ref<kit::Window> window = kit::make<kit::Window>(kit::Rect(0, 0, 200, 200));
    kit::Ref<kit::View> view = kit::make<kit::View>(kit::Rect(0, 0, 200, 200));
    kit::ScriptedEventSource* source = nullptr;
    std::vector<kit::Rect> cached, drawn, scrolledTo;
    std::vector<kit::Rect> rulers;  // empty rectangles stand for hidden markers
    std::vector<kit::Point> scrolls;
    bool scrollable = false;
    kit::Rect visible{0, 0, 200, 200};

    TrackingCanvas() {
        window->contentView()->addSubview(view.get());
        auto s = std::make_unique<kit::ScriptedEventSource>();
        s->setDoubleClickLimits(0.3, 4);
        source = s.get();
        window->setEventSource(std::move(s));
    }
    // Events that follow the mouse-down, in time order.
    void script(const std::vector<kit::Event>& events) { source->append(events); }
    // Drags through the points, a hundredth of a second apart; the last one is the release.
    void scriptDrag(const std::vector<kit::Point>& points, std::uint32_t flags = 0) {
        double t = 0.01;
        for (size_t i = 0; i < points.size(); ++i, t += 0.01)
            script({mouse(i + 1 < points.size() ? EventType::LeftMouseDragged : EventType::LeftMouseUp, points[i].x,
                          points[i].y, t, flags)});
    }

    kit::View* canvasView() const override { return view.get(); }
    float gridSpacing() const override { return spacing > 0 ? spacing : 1; }
    bool canScroll() const override { return scrollable; }
    void cacheAndUpdateLinks(const kit::Rect& r, bool) override { cached.push_back(r); }
    void drawRect(const kit::Rect& r) override { drawn.push_back(r); }
    void updateRulers(const kit::Rect* r) override { rulers.push_back(r ? *r : kit::Rect()); }
    void scrollPointToVisible(kit::Point p) override { scrolls.push_back(p); }
    kit::Rect visibleRect() const override { return visible; }
};

// A rendering of a page area 64 x 64 points, origin at the lower left.
struct Rendering {
    static constexpr int kSize = 64;
    QImage image{kSize, kSize, QImage::Format_ARGB32};
    Rendering() { image.fill(Qt::white); }
    QColor at(int x, int y) const { return image.pixelColor(x, kSize - 1 - y); }
};

// Draws the graphic, unselected, into a fresh 64 x 64 rendering.
inline Rendering render(Graphic& g, bool antialias = false) {
    Rendering r;
    kit::PainterContext ctx(&r.image, 1.0, false);
    ctx.setAntialiasing(antialias);
    {
        kit::ScopedContext current(&ctx);
        g.deselect();
        g.draw(kit::Rect());
    }
    ctx.end();
    return r;
}

// Compares with tests/data/model/<name>.png: fails when more than maxDiffering pixels
// differ by more than tolerance in any channel, and then writes the actual picture
// beside the build. PELLUM_WRITE_REFERENCES=1 writes the reference instead.
inline ::testing::AssertionResult matchesReference(const QImage& actual, const std::string& name,
                                                  int tolerance = 8, int maxDiffering = 4) {
    const QString ref = QString(PELLUM_TEST_DATA) + "/model/" + QString::fromStdString(name) + ".png";
    if (qEnvironmentVariableIntValue("PELLUM_WRITE_REFERENCES") == 1) {
        QDir().mkpath(QString(PELLUM_TEST_DATA) + "/model");
        actual.save(ref);
    }
    QImage expected(ref);
    const QString out = QString(PELLUM_BINARY_DIR) + "/picture-failures/" + QString::fromStdString(name) + ".png";
    auto fail = [&](const std::string& why) {
        QDir().mkpath(QString(PELLUM_BINARY_DIR) + "/picture-failures");
        actual.save(out);
        return ::testing::AssertionFailure() << name << ": " << why << "; actual picture in " << out.toStdString();
    };
    if (expected.isNull()) return fail("no reference picture " + ref.toStdString());
    expected = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    if (expected.size() != a.size()) return fail("size differs");
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = expected.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance ||
                std::abs(p.blue() - q.blue()) > tolerance)
                ++differing;
        }
    if (differing > maxDiffering) return fail(std::to_string(differing) + " pixels differ");
    return ::testing::AssertionSuccess();
}

// An archive round trip.
template <class T>
kit::Ref<T> roundTrip(const T& g) {
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(&g);
    return kit::Ref<T>(kit::cast<T>(kit::Unarchiver::unarchiveObjectWithData(data)));
}

// A closed shape of class T with a 3-point line, blue fill and red outline, as the picture
// tests draw them.
template <class T>
kit::Ref<T> styledShape(kit::Rect r, int fill, bool framed) {
    auto g = Graphic::newGraphic<T>();
    g->setBounds(r);
    float w = 3;
    g->setLineWidth(&w);
    g->setFill(fill);
    g->setFramed(framed);
    g->changeColor(kit::Color::colorWithCalibratedRGB(0, 0, 1).get());
    g->changeBorderColor(kit::Color::red().get());
    return g;
}

}  // namespace pellum::testing
