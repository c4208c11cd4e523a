/*
 * Hooks this canvas's commands up to its host by action name, and carries out selection stepping,
 * text conversion and unscaling. A command arrives through the lambda registered for it, works on
 * the selection slist_ or the page's list glist_, and ends by refreshing the inspector where the
 * selection or its graphics may have changed. Work that is not special to this canvas goes on to
 * GraphicViewTamberDesign.
 */
#include "canvas/GraphicViewVellix.h"

#include <cmath>

#include "canvas/CommandGraphics.h"
#include "paths/MetaGraphic.h"
#include "platform/appkit/Beep.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(GraphicViewVellix, GraphicViewTamberDesign, 0)

GraphicViewVellix::GraphicViewVellix() { registerVellixCommands(); }

GraphicViewVellix::GraphicViewVellix(const kit::Rect& frame) : GraphicViewTamberDesign(frame) {
    registerVellixCommands();
}

void GraphicViewVellix::registerVellixCommands() {
    // Without a host there is nowhere to register, so the view simply has no commands of its own.
    // The lambdas hold a bare this and are usable only while the view lives.
    if (!host_) return;
    host_->registerAction("selectNext:", [this](kit::Object* s) { selectNext(s); });
    host_->registerAction("selectPrev:", [this](kit::Object* s) { selectPrev(s); });
    host_->registerAction("unscaleObjects:", [this](kit::Object* s) { unscaleObjects(s); });
    host_->registerAction("convertTextType:", [this](kit::Object* s) { convertTextType(s); });
    host_->registerAction("removeGremlins:", [this](kit::Object* s) { removeGremlins(s); });
    host_->registerAction("checkSpelling:", [this](kit::Object* s) { checkSpelling(s); });
    host_->registerAction("ignoreSpelling:", [this](kit::Object* s) { ignoreSpelling(s); });
    host_->registerAction("showGuessPanel:", [this](kit::Object* s) { showGuessPanel(s); });
    host_->registerAction("copyEffects:", [this](kit::Object* s) { copyEffects(s); });
    host_->registerAction("pasteEffects:", [this](kit::Object* s) { pasteEffects(s); });
}

template <class Step>
void GraphicViewVellix::stepSelection(Step step) {
    // The empty page must be tested first: there both lists have size 0, so the next test would
    // match and deselect instead of beeping.
    if (glist_.empty()) kit::beep();
    else if (slist_.size() == glist_.size()) deselectAll(nullptr);
    else step();
    updateInspector();
}

void GraphicViewVellix::selectNext(const void* sender) {
    stepSelection([&] { GraphicViewTamberDesign::selectNext(sender); });
}

void GraphicViewVellix::selectPrev(const void* sender) {
    stepSelection([&] { GraphicViewTamberDesign::selectPrev(sender); });
}

void GraphicViewVellix::unscaleObjects(const void* sender) {
    (void)sender;
    graphicsPerformAndDraw(
        [this](Graphic& g) {
            // Selected graphics that are no MetaGraphic pass through untouched.
            if (auto* m = dynamic_cast<MetaGraphic*>(&g)) m->unscale(this);
        },
        true);
    flushWindow();
    updateInspector();
    dirty();
}

void GraphicViewVellix::convertTextType(const void* sender) {
    (void)sender;
    const CommandGraphics& make = CommandGraphics::shared();
    GraphicList remove, add;
    // Replacements are only collected here; the page is changed after the loop, so slist_ is not
    // altered while it is being walked.
    for (auto it = slist_.rbegin(); it != slist_.rend(); ++it) {
        Graphic* g = it->get();
        kit::Ref<Graphic> t;
        if (graphicIsKindNamed(g, "VXGraphic") && make.textGraphic) {
            t = make.textGraphic(g->string(), g->font().get(), this);
            if (t) {
                // The box grows by p to the right and downwards while its top edge stays. At font
                // size 12, p is ceil(7.2) = 8, so a 100 by 20 box at y 50 becomes 108 by 28 at y
                // 42, with its top still at 70.
                float p = std::ceil(0.6f * g->fontSize());
                kit::Rect b = g->bounds();
                t->setBounds({b.origin.x, b.origin.y - p, b.size.width + p, b.size.height + p});
            }
        } else if (graphicIsKindNamed(g, "TextGraphic") && make.effectsGraphic) {
            t = make.effectsGraphic(g->string(), g->font().get());
            if (t) {
                // The new graphic keeps its own size, so it is aligned by the old top-left corner,
                // not by the origin.
                kit::Point upperLeft{g->bounds().origin.x, g->bounds().maxY()};
                t->moveUpperLeftTo(&upperLeft);
            }
        }
        // A graphic without a replacement stays on the page, which keeps remove and add paired.
        if (!t) continue;
        remove.push_back(*it);
        add.push_back(t);
    }
    if (!remove.empty()) removeGraphics(remove);
    if (!add.empty()) addGraphics(add);
    updateInspector();
    if (!remove.empty()) dirty();
}

bool GraphicViewVellix::validateCommand(std::string_view action, std::string& title, int& tag) const {
    // One scaled graphic in the selection is enough to enable the command.
    if (action == "unscaleObjects:") {
        for (auto& g : slist_)
            if (dynamic_cast<const MetaGraphic*>(g.get()) && (g->xscale() != 1 || g->yscale() != 1)) return true;
        return false;
    }
    if (action == "copyEffects:") return slist_.size() == 1 && dynamic_cast<const MetaGraphic*>(slist_.front().get());
    if (action == "pasteEffects:") return !slist_.empty() && copiedEffects();
    return GraphicViewTamberDesign::validateCommand(action, title, tag);
}

GraphicViewVellix::AdditionalGraphicsHook& GraphicViewVellix::additionalGraphicsHook() {
    // One hook serves all canvases; it is created empty on the first call and set through the
    // returned reference.
    static AdditionalGraphicsHook hook;
    return hook;
}

void GraphicViewVellix::drawAdditionalGraphics(const kit::Rect& r) {
    GraphicViewTamberDesign::drawAdditionalGraphics(r);
    if (additionalGraphicsHook()) additionalGraphicsHook()(this, r);
}

}  // namespace pellum
