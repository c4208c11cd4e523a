// Whatever the program writes, it reads back: random edits through the canvas's own
// commands and changes, then save, reopen and save again give the same bytes, with no
// value the reader had to bring back into range.
//
// PELLUM_PROPERTY_SEEDS sets how many seeds run (1000 by default), PELLUM_PROPERTY_SEED
// the first one; a failure names its seed, which replays the same edits.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/DefaultsTB.h"
#include "app/DocumentPackage.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/changes/PasteEffectsChange.h"
#include "canvas/changes/SelectorChange.h"
#include "model/Circle.h"
#include "model/Rectangle.h"
#include "panels/Pattern.h"
#include "platform/foundation/FileAccess.h"
#include "platform/graphics/PainterContext.h"
#include "paths/MCircle.h"
#include "paths/MPoly.h"
#include "paths/MRectangle.h"
#include "paths/MRoundBox.h"
#include "paths/Star.h"

namespace pellum {
namespace {

// A small generator of our own: the same seed gives the same edits everywhere.
struct Random {
    std::uint64_t state;
    explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return std::uint32_t(state >> 11);
    }
    int below(int n) { return int(next() % std::uint32_t(n)); }
    float between(float lo, float hi) { return lo + (hi - lo) * float(next() % 100001) / 100000.0f; }
};

std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

struct Edits {
    ChangeManager manager;
    kit::Ref<GraphicViewVellix> page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 612, 792));
    Random random;
    std::string log;  // what was done, for a failure's message

    explicit Edits(std::uint64_t seed) : random(seed) { page->setChangeManager(&manager); }

    kit::Ref<Graphic> made(int kind) {
        kit::Ref<Graphic> g;
        const kit::Rect r{random.between(-50, 600), random.between(-50, 780), random.between(2, 200),
                          random.between(2, 200)};
        auto effect = [&](kit::Ref<MetaGraphic> m) {
            m->setDrawRect(r);
            m->getReadyToDisplay();
            return kit::Ref<Graphic>(m);
        };
        switch (kind) {
        case 0: g = Graphic::newGraphic<Rectangle>(); g->setBounds(r); break;
        case 1: g = Graphic::newGraphic<Circle>(); g->setBounds(r); break;
        case 2: g = effect(Graphic::newGraphic<MRectangle>()); break;
        case 3: g = effect(Graphic::newGraphic<MCircle>()); break;
        case 4: g = effect(Graphic::newGraphic<MRoundBox>()); break;
        default: g = effect(Graphic::newGraphic<Star>()); break;
        }
        return g;
    }
    void selectSome() {
        page->deselectAll(page.get());
        const GraphicList list = page->glist();
        for (const auto& g : list)
            if (random.below(3) == 0) g->select();
        if (!list.empty() && random.below(2)) list[std::size_t(random.below(int(list.size())))]->select();
        page->getSelection();
    }
    template <class Op>
    void selector(const char* getter, const char* setter, int type, const char* title, Op op) {
        kit::Ref<SelectorChange> change = kit::make<SelectorChange>(page.get(), getter, setter, type, title);
        change->startChange();
        page->graphicsPerform(op);
        change->endChange();
    }

    void step() {
        const int what = random.below(17);
        log += std::to_string(what) + ' ';
        switch (what) {
        case 0:
        case 1: {
            kit::Ref<Graphic> g = made(random.below(6));
            g->deselect();
            page->insertGraphic(g.get());
            break;
        }
        case 2: page->moveGraphicsByAndDraw({random.between(-300, 300), random.between(-300, 300)}, true); break;
        case 3: {  // a run of nudges, or a drag far off the page
            const int n = random.below(40);
            for (int i = 0; i < n; ++i) page->moveGraphicsByAndDraw({1, random.below(2) ? 1.0f : -1.0f}, true);
            if (random.below(4) == 0) page->moveGraphicsByAndDraw({random.between(-3e7f, 3e7f), 0}, false);
            break;
        }
        case 4: {
            kit::Point d{random.between(-100, 400), random.between(-100, 400)};
            if (random.below(5) == 0) d = {2e7f, 2e7f};  // a resize past the extent stops at it
            page->graphicsPerformWith(&Graphic::changeSizeBy, static_cast<const kit::Point*>(&d));
            break;
        }
        case 5: {
            const float angle = random.between(-180, 180);
            selector("rotationPtr", "changeRotation:", 2, "Rotation", [angle](Graphic& g) {
                float a = angle;
                g.changeRotation(&a);
            });
            break;
        }
        case 6: {
            const float w = random.below(6) == 0 ? 5e34f : random.between(0, 40);
            selector("lineWidthPtr", "setLineWidth:", 2, "Line Width", [w](Graphic& g) {
                float v = w;
                g.setLineWidth(&v);
            });
            break;
        }
        case 7: {
            kit::Ref<kit::Color> c =
                kit::Color::colorWithCalibratedRGB(random.between(0, 1), random.between(0, 1), random.between(0, 1), 1);
            selector("color", "changeColor:", 4, "Color", [c](Graphic& g) { g.changeColor(c.get()); });
            break;
        }
        case 8: page->group(page.get()); break;
        case 9: page->ungroup(page.get()); break;
        case 10: {  // Paste Effects from a graphic with effects of its own
            kit::Ref<Graphic> source = made(2 + random.below(4));
            float w = random.between(0, 12), dx = random.between(-20, 20);
            source->changeOutWidth(&w);
            source->changeNumber(random.below(6));
            source->changeDeltaX(&dx);
            source->changeUseShadow(random.below(2));
            kit::Ref<PasteEffectsChange> change = kit::make<PasteEffectsChange>(page.get());
            change->startChange();
            page->graphicsPerform([&](Graphic& g) { g.takeEffectsFrom(source.get()); });
            change->endChange();
            break;
        }
        case 11: random.below(2) ? page->bringToFront(page.get()) : page->sendToBack(page.get()); break;
        case 12: page->delete_(page.get()); break;
        case 13: manager.undoChange(); break;
        case 14: page->makeSpline(page.get()); break;  // Bezier paths of the effect shapes
        case 15: {  // drawn, as the window does after each edit: groups take up a new size here
            QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
            kit::PainterContext ctx(&image, 1.0, true, 1);
            {
                kit::ScopedContext focus(&ctx);
                for (auto& g : page->glist()) g->draw(kit::Rect());
            }
            ctx.end();
            break;
        }
        default: selectSome(); break;
        }
    }
};

TEST(SaveReopen, RandomEditsSaveReopenAndSaveToTheSameBytes) {
    DefaultsTB::sharedInstance();
    Pattern::registerLibrary();
    const std::uint64_t first = fromEnvironment("PELLUM_PROPERTY_SEED", 1);
    const std::uint64_t count = fromEnvironment("PELLUM_PROPERTY_SEEDS", 1000);
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
        Edits edits(seed);
        const int steps = 5 + edits.random.below(30);
        for (int i = 0; i < steps; ++i) edits.step();
        DocumentContents doc;
        doc.printInfo = kit::make<PrintInfoArchive>();
        doc.pages.push_back(kit::Ref<GraphicView>(edits.page.get()));
        const std::string replay = "seed " + std::to_string(seed) + " (PELLUM_PROPERTY_SEED=" + std::to_string(seed) +
                                   " PELLUM_PROPERTY_SEEDS=1), steps " + edits.log;
        kit::Bytes saved;
        try {
            saved = archiveDocument(doc);
        } catch (const std::exception& e) {
            FAIL() << replay << ": not saved: " << e.what();
        }
        try {
            kit::Unarchiver coder(saved);
            DocumentContents back = decodeDocument(coder);
            ASSERT_EQ(coder.mendedCount(), 0) << replay;
            ASSERT_EQ(back.pages.size(), 1u) << replay;
            ASSERT_EQ(back.pages[0]->glist().size(), edits.page->glist().size()) << replay;
            const kit::Bytes again = archiveDocument(back);
            if (again != saved) {
                std::size_t at = 0;
                while (at < saved.size() && at < again.size() && saved[at] == again[at]) ++at;
                kit::writeFileAtomically(PELLUM_BINARY_DIR "/property-saved.pellum", saved);
                kit::writeFileAtomically(PELLUM_BINARY_DIR "/property-again.pellum", again);
                FAIL() << replay << ": saved again differently from byte " << at << " (both written to "
                       << PELLUM_BINARY_DIR << ")";
            }
        } catch (const std::exception& e) {
            FAIL() << replay << ": refused on reopening: " << e.what();
        }
    }
}

}  // namespace
}  // namespace pellum
