// Whatever the program writes, it reads back: random edits through the canvas's own
// commands and changes, on pages added, removed and moved and in layers, then save,
// reopen and save again give the same bytes, with no value the reader had to bring back
// into range.
//
// PELLUM_PROPERTY_SEEDS sets how many seeds run (1000 by default), PELLUM_PROPERTY_SEED
// the first one; a failure names its seed, which replays the same edits.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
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
#include "model/Layer.h"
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
    // Must not be zero: the shifts and XORs in next() would then give zero for ever. Seed 0 starts
    // it at 1.
    std::uint64_t state;
    explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Returns bits 11 to 42 of the new state. Each draw advances the state, so adding, dropping or
    // reordering a draw changes all the edits that follow for a given seed.
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return std::uint32_t(state >> 11);
    }
    // Gives 0 to n - 1, so n must be above zero; the callers check for empty lists first. A call
    // with 1 yields 0 but still uses up a draw.
    int below(int n) { return int(next() % std::uint32_t(n)); }
    // Both ends can come up, as the draw is cut to 0 through 100000. In between(0, 40) a draw of
    // 50000 gives 20.
    float between(float lo, float hi) { return lo + (hi - lo) * float(next() % 100001) / 100000.0f; }
};

// An unset or empty variable gives the fallback. The text is read as decimal, and text that does
// not begin with a number counts as 0.
std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// One random editing session on a small document. Between steps, pages is never empty and page is
// one of its entries; pageCommand() keeps both true.
struct Edits {
    // Shared by all the pages, so an undo can reach a page other than the one shown. Declared
    // before the page lists so that it is destroyed after them, since each page is given its
    // address.
    ChangeManager manager;
    std::vector<kit::Ref<GraphicViewVellix>> pages;
    kit::Ref<GraphicViewVellix> page;  // the one shown, which the edits act on
    // Removed pages live on, as in the document's record of a removal: the changes made
    // on them may still be undone.
    std::vector<kit::Ref<GraphicViewVellix>> removed;
    Random random;
    std::string log;  // what was done, for a failure's message

    // The generator is seeded before the body runs, and the first page makes the later draws over
    // pages.size() valid.
    explicit Edits(std::uint64_t seed) : random(seed) { page = addPage(0); }

    // Here at runs from 0 to pages.size(), the latter appending. The caller decides whether the
    // new page becomes the shown one.
    kit::Ref<GraphicViewVellix> addPage(std::size_t at) {
        kit::Ref<GraphicViewVellix> p = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 612, 792));
        p->setChangeManager(&manager);
        pages.insert(pages.begin() + std::ptrdiff_t(at), p);
        return p;
    }
    // An index into pages, valid for erasing because page is in the list.
    std::size_t shown() const { return std::size_t(std::find(pages.begin(), pages.end(), page) - pages.begin()); }
    // A layer of the shown page by chance, the default one among them.
    int someLayer() {
        // With no layers at all the answer is 0, which also spares below() a zero range. What
        // comes back is the layer's own number, not its place in the list.
        kit::Array* layers = page->layerList();
        if (!layers || layers->count() == 0) return 0;
        auto* l = dynamic_cast<Layer*>(layers->objectAt(std::size_t(random.below(int(layers->count())))));
        return l ? l->number() : 0;
    }
    void pageCommand() {
        switch (random.below(4)) {
        // The extra 1 lets the new page land after the last one.
        case 0: page = addPage(std::size_t(random.below(int(pages.size()) + 1))); break;
        case 1:  // the page before it is shown next, as the document does
            // The last remaining page stays, so this draw then changes nothing.
            if (pages.size() > 1) {
                const std::size_t at = shown();
                removed.push_back(page);
                pages.erase(pages.begin() + std::ptrdiff_t(at));
                // Removing the page at index 2 shows index 1; removing index 0 shows the page that
                // has moved up into its place.
                page = pages[at > 0 ? at - 1 : 0];
            }
            break;
        case 2: page = pages[std::size_t(random.below(int(pages.size())))]; break;
        default: {  // moved to another place in the document
            kit::Ref<GraphicViewVellix> p = page;
            pages.erase(pages.begin() + std::ptrdiff_t(shown()));
            // The size is taken after the erase: of three pages two are left, and below(3) covers
            // every place, the old one included. A lone page goes back to index 0.
            pages.insert(pages.begin() + random.below(int(pages.size()) + 1), p);
            break;
        }
        }
    }
    // Works on whatever is selected, which may be nothing, and on layers that may already be
    // locked or hidden, so odd combinations get saved too.
    void layerCommand() {
        switch (random.below(7)) {
        case 0: page->addLayerWith("Layer", page->selectedGraphics()); break;
        case 1: page->addGraphicsToLayer(page->selectedGraphics(), someLayer()); break;
        case 2: page->deleteLayerAndGraphics(someLayer(), random.below(2)); break;
        case 3: page->lockLayer(someLayer()); break;
        case 4: page->unlockLayer(someLayer()); break;
        case 5: page->hideLayer(someLayer()); break;
        default: page->showLayer(someLayer()); break;
        }
    }

    // Builds a graphic without putting it on a page. Kinds 0 and 1 are plain shapes, 2 and up are
    // effect shapes; step() relies on that split when it needs a source of effects.
    kit::Ref<Graphic> made(int kind) {
        kit::Ref<Graphic> g;
        // The braces draw the four values from left to right. Origins may lie off the page, but no
        // side is shorter than 2.
        const kit::Rect r{random.between(-50, 600), random.between(-50, 780), random.between(2, 200),
                          random.between(2, 200)};
        // Effect shapes get their size through the draw rectangle and are then made ready, where
        // plain shapes just take bounds.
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
    // Replaces the selection: each graphic has one chance in three, and half the time one more is
    // picked, possibly one already chosen. The result may be empty, so later commands also meet an
    // empty selection.
    void selectSome() {
        page->deselectAll(page.get());
        // A copy, so the loop does not depend on the page's own list while graphics are being
        // selected.
        const GraphicList list = page->glist();
        for (const auto& g : list)
            if (random.below(3) == 0) g->select();
        if (!list.empty() && random.below(2)) list[std::size_t(random.below(int(list.size())))]->select();
        page->getSelection();
    }
    // Makes an edit the way a panel would: the change is started before op touches the graphics
    // and ended after it, so it brackets the whole edit. Here type 2 goes with float values and 4
    // with a colour.
    template <class Op>
    void selector(const char* getter, const char* setter, int type, const char* title, Op op) {
        kit::Ref<SelectorChange> change = kit::make<SelectorChange>(page.get(), getter, setter, type, title);
        change->startChange();
        page->graphicsPerform(op);
        change->endChange();
    }

    void step() {
        const int what = random.below(19);
        // Logged before the edit runs, so the numbers in a failure's message follow the case
        // labels below in order.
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
            // Up to 39 small moves in a row, each one to the right and one up or down, so many
            // changes of the same kind follow one another.
            const int n = random.below(40);
            for (int i = 0; i < n; ++i) page->moveGraphicsByAndDraw({1, random.below(2) ? 1.0f : -1.0f}, true);
            if (random.below(4) == 0) page->moveGraphicsByAndDraw({random.between(-3e7f, 3e7f), 0}, false);
            break;
        }
        case 4: {
            kit::Point d{random.between(-100, 400), random.between(-100, 400)};
            if (random.below(5) == 0) d = {2e7f, 2e7f};  // a resize past the extent stops at it
            // The cast gives the argument the const pointer type. It points to a local, which
            // lasts for the whole call.
            page->graphicsPerformWith(&Graphic::changeSizeBy, static_cast<const kit::Point*>(&d));
            break;
        }
        case 5: {
            const float angle = random.between(-180, 180);
            selector("rotationPtr", "changeRotation:", 2, "Rotation", [angle](Graphic& g) {
                // The setter takes a pointer to a non-const float, so each graphic gets a fresh
                // copy and cannot alter the angle for the next one.
                float a = angle;
                g.changeRotation(&a);
            });
            break;
        }
        case 6: {
            // One width in six is huge: 5e34 still fits a float, but its square does not.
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
            // The lambda holds a reference to the colour, and every graphic is handed the same
            // colour object.
            selector("color", "changeColor:", 4, "Color", [c](Graphic& g) { g.changeColor(c.get()); });
            break;
        }
        case 8: page->group(page.get()); break;
        case 9: page->ungroup(page.get()); break;
        case 10: {  // Paste Effects from a graphic with effects of its own
            // Kinds 2 to 5, the effect shapes. The source is never inserted in the page; it lives
            // until the end of this case, past the endChange().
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
        // May come when there is nothing to undo, or reach back to a change on a page that is
        // hidden or removed by now.
        case 13: manager.undoChange(); break;
        case 14: page->makeSpline(page.get()); break;  // Bezier paths of the effect shapes
        case 15: {  // drawn, as the window does after each edit: groups take up a new size here
            // The pixels are not looked at; drawing matters for what it does to the graphics, so a
            // tiny image will do.
            QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
            kit::PainterContext ctx(&image, 1.0, true, 1);
            {
                // In a block of its own so that the focus is given back before the context ends.
                kit::ScopedContext focus(&ctx);
                for (auto& g : page->glist()) g->draw(kit::Rect());
            }
            ctx.end();
            break;
        }
        case 17: pageCommand(); break;
        case 18: layerCommand(); break;
        default: selectSome(); break;
        }
    }
};

// Each seed gets a fresh Edits, so no seed depends on those before it. The first failure returns
// from the whole test and later seeds do not run.
TEST(SaveReopen, RandomEditsSaveReopenAndSaveToTheSameBytes) {
    DefaultsTB::sharedInstance();
    Pattern::registerLibrary();
    const std::uint64_t first = fromEnvironment("PELLUM_PROPERTY_SEED", 1);
    const std::uint64_t count = fromEnvironment("PELLUM_PROPERTY_SEEDS", 1000);
    // Runs first up to but not including first + count: 42 with a count of 1 runs seed 42 alone.
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
        Edits edits(seed);
        // Between 5 and 34 steps. The number comes from the same generator, so replaying a seed
        // repeats it too.
        const int steps = 5 + edits.random.below(30);
        for (int i = 0; i < steps; ++i) edits.step();
        DocumentContents doc;
        doc.printInfo = kit::make<PrintInfoArchive>();
        // Takes the pages in their final order; the removed ones are left out.
        for (auto& p : edits.pages) doc.pages.push_back(kit::Ref<GraphicView>(p.get()));
        const std::string replay = "seed " + std::to_string(seed) + " (PELLUM_PROPERTY_SEED=" + std::to_string(seed) +
                                   " PELLUM_PROPERTY_SEEDS=1), steps " + edits.log;
        kit::Bytes saved;
        // Saving has its own try block so that the message tells a document that could not be
        // written from one that could not be read.
        try {
            saved = archiveDocument(doc);
        } catch (const std::exception& e) {
            FAIL() << replay << ": not saved: " << e.what();
        }
        try {
            kit::Unarchiver coder(saved);
            DocumentContents back = decodeDocument(coder);
            // Checked before the bytes: values mended on reading could save to a stable file and
            // still differ from what was written.
            ASSERT_EQ(coder.mendedCount(), 0) << replay;
            ASSERT_EQ(back.pages.size(), edits.pages.size()) << replay;
            // Comparing counts first names the page that lost or gained graphics, which a byte
            // offset would not.
            for (std::size_t i = 0; i < back.pages.size(); ++i)
                ASSERT_EQ(back.pages[i]->glist().size(), edits.pages[i]->glist().size()) << replay << ", page " << i + 1;
            // Archives what was read back, not the original, so the comparison covers both the
            // writer and the reader.
            const kit::Bytes again = archiveDocument(back);
            if (again != saved) {
                // Ends at the first differing byte, or at the shorter length when one file is the
                // beginning of the other.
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
