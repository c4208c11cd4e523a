// Shared pieces of the effect tests: registered defaults, a settable zoom, a pattern
// library that paints a plain tile, and rendering into an image with a margin.
#pragma once

#include <QImage>
#include <gtest/gtest.h>

#include "../support/DrawingCompare.h"
#include "app/DefaultsPL.h"
#include "model/AppServices.h"
#include "model/BitSwap.h"
#include "model/PatternServices.h"
#include "paths/MetaGraphic.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum::test {

class ZoomApp : public AppServices {
public:
    float zoom() const override { return zoom_; }
    float zoom_ = 1;
};

class TilePatterns : public PatternServices {
public:
    void setPatternNamedImpl(const std::string& name) override {
        ++calls;
        kit::PSContext* ctx = kit::PSContext::current();
        if (!ctx) return;
        if (name == "Broken") throw std::runtime_error("damaged");
        auto tile = kit::make<kit::Bitmap>(4, 4, true);
        tile->image().fill(QColor(0, 128, 255));
        ctx->definePattern(name, tile, {4, 4});
        ctx->setpattern(name);
    }
    int calls = 0;
};

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        DefaultsPL::initialize();
        AppServices::setShared(&app);
        PatternServices::setShared(&patterns);
    }
    void TearDown() override {
        AppServices::setShared(nullptr);
        PatternServices::setShared(nullptr);
    }
    ZoomApp app;
    TilePatterns patterns;
};

// A drawing of the page rectangle `area` into an image at one pixel per point (times
// the zoom), its lower-left corner at the area's origin.
struct Rendering {
    QImage image;
    kit::Rect area;
    float zoom = 1;

    // Whether a pixel whose centre lies outside r (page coordinates) carries ink.
    bool inkOutside(const kit::Rect& r) const {
        for (int py = 0; py < image.height(); ++py) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(py));
            for (int px = 0; px < image.width(); ++px) {
                if (qAlpha(line[px]) == 0) continue;
                float x = area.origin.x + (px + 0.5f) / zoom;
                float y = area.origin.y + (image.height() - py - 0.5f) / zoom;
                if (x < r.minX() || x > r.maxX() || y < r.minY() || y > r.maxY()) return true;
            }
        }
        return false;
    }
    int inkCount() const {
        int n = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                if (qAlpha(image.pixel(px, py)) != 0) ++n;
        return n;
    }
};

inline Rendering render(MetaGraphic& g, const kit::Rect& area, bool toScreen, float zoom = 1) {
    Rendering out;
    out.area = area;
    out.zoom = zoom;
    out.image = QImage(int(std::ceil(area.size.width * zoom)), int(std::ceil(area.size.height * zoom)),
                       QImage::Format_ARGB32_Premultiplied);
    out.image.fill(Qt::transparent);
    {
        kit::PainterContext ctx(&out.image, zoom, toScreen);
        kit::ScopedContext focus(&ctx);
        ctx.translate(-area.origin.x, -area.origin.y);
        g.draw(kit::Rect());
        ctx.end();
    }
    return out;
}

// Writes the effect block of a Base the way older versions stored it: below 300 the flag
// words as two bit-reversed shorts, below 400 colours in the older colour record and
// deltaY with the other sign. It archives under Base's name; writeTail adds what Base
// writes after the block.
template <class Base>
struct OldEffects : Base {
    int version = 399;
    float storedDeltaY = 3;
    bool zeroMiter = false;
    virtual void writeTail(kit::Archiver& coder) const { (void)coder; }
    void encodeWithCoder(kit::Archiver& coder) const override {
        auto* self = const_cast<OldEffects*>(this);
        self->setG2Flags((this->g2Flags() & ~(G2Flags::hasMiter | G2Flags::hasFlat)) |
                         (zeroMiter ? G2Flags::hasMiter : 0));
        Graphic::encodeWithCoder(coder);
        if (version < 300) {
            coder.encode("ssi", short(TBSwapShortBitFields(std::uint16_t(this->vxFlags_))),
                         short(TBSwapShortBitFields(std::uint16_t(this->vx2Flags_))), this->effect_);
        } else {
            this->writeMevxFlags(coder);
        }
        coder.encodeRect(this->drawRect_);
        kit::encodeNXColor(coder, this->textColor_.get());
        kit::encodeNXColor(coder, this->bgColor_.get());
        coder.encode("ffffffffff", this->xscale_, this->yscale_, this->deltaX_, storedDeltaY, this->shadX_,
                     this->shadY_, this->xShear_, this->yShear_, this->translate_.x, this->translate_.y);
        coder.encode("iiii", this->numCopies_, this->outlineNeonNumber_, this->numFillSteps_, this->numRoseCopies_);
        if (zeroMiter) coder.encode("f", 0.0f);
        if (this->useOutline()) {
            coder.encode("ffii", this->outWidth_, this->outEndWidth_, this->outStepMethod_,
                         this->outlineNeonStepMethod_);
            kit::encodeNXColor(coder, this->outColor_.get());
            kit::encodeNXColor(coder, this->outEndColor_.get());
        }
        if (this->useShadow()) {
            coder.encode("f", this->shadOff_);
            kit::encodeNXColor(coder, this->shadColor_.get());
        }
        if (this->isRadialEffect()) coder.encode("f", this->radius_);
        coder.encode("cc", 0, 0);
        coder.encode("c", 0);
        writeTail(coder);
    }
};

// The graphic, unselected, draws alike through the painter and through PostScript and
// Ghostscript, with some ink, and all of it within its extended bounds.
inline void expectDrawnAlike(MetaGraphic& g, const std::string& what, int minInk = 50) {
    g.deselect();
    Drawing d = [&] { g.draw(kit::Rect()); };
    const QImage painted = renderPainter(d);
    QString error;
    const QImage gs = renderGhostscript(postScriptFor(d), &error);
    ASSERT_FALSE(gs.isNull()) << error.toStdString();
    const Diff diff = compare(painted, gs);
    EXPECT_GT(diff.inked, minInk) << what;
    EXPECT_LT(diff.differing, diff.inked / 50 + 3) << what;
    EXPECT_NEAR(diff.inkA, diff.inkB, 0.05 * diff.inkA + 500) << what;
    const kit::Rect ext = g.extendedBounds();
    EXPECT_FALSE(render(g, kit::insetRect(ext, -40, -40), false).inkOutside(ext)) << what;
}

}  // namespace pellum::test
