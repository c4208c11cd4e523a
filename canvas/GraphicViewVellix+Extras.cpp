// The document canvas's page-wide extras: fitting a large graphic into the page, the
// selection's name for the zoom accessory, the layer last chosen, and removing stray
// graphics.
#include <algorithm>
#include <cmath>

#include "canvas/GraphicViewVellix.h"
#include "canvas/changes/RemoveGremlinsChange.h"
#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "model/Group.h"
#include "model/Image.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/Matrix.h"

namespace pellum {

// ---- Fitting a large graphic ------------------------------------------------------------------

bool GraphicViewVellix::scaleGraphicAsNeeded(Graphic* graphic) {
    // A graphic that fits in both directions, an exact fit included, passes without a question.
    // The result is false only when the user cancels; declining to scale still returns true and
    // keeps the size.
    const kit::Size g = graphic->bounds().size, v = bounds().size;
    if (g.width <= v.width && g.height <= v.height) return true;
    // A value of 2 scales without asking and 0 asks. Other values leave the graphic at its own
    // size.
    const int S = TBGetDefaultIntValue("ScaleImages");
    bool scale = S == 2;
    if (S == 0) {
        ScaleAnswer answer;
        // A function set here answers in place of the alert, and then the window isn't brought
        // forward either.
        if (scaleQuestionSet()) {
            answer = scaleQuestionSet()(graphic);
        } else {
            if (kit::Window* w = window()) w->makeKeyAndOrderFront(nullptr);
            int button = kit::runAlert(kit::localized("tamberLib", "Load Image"),
                                       kit::localized("tamberLib", "The image is too large to fit. Scale it to fit?"),
                                       kit::localized("tamberLib", "Scale"), kit::localized("tamberLib", "Don't Scale"),
                                       kit::localized("tamberLib", "Cancel"));
            answer = button == kit::AlertDefaultReturn     ? ScaleAnswer::Scale
                     : button == kit::AlertAlternateReturn ? ScaleAnswer::DontScale
                                                           : ScaleAnswer::Cancel;
        }
        if (answer == ScaleAnswer::Cancel) return false;
        scale = answer == ScaleAnswer::Scale;
    }
    if (scale) {
        // At least one side is too large here, so the smaller ratio is below 1 and one factor
        // keeps the proportions. A 1200 by 1000 graphic on a 600 by 800 page gives 0.5 and 0.8, so
        // it becomes 600 by 500.
        const float fw = v.width / g.width, fh = v.height / g.height;
        const float f = fw < fh ? fw : fh;  // the height's ratio on equality
        graphic->sizeTo({f * g.width, f * g.height});
    }
    return true;
}

// ---- The selection's name ----------------------------------------------------------------------

std::function<void(GraphicViewVellix*, const std::string&)>& GraphicViewVellix::selectionNameHook() {
    static std::function<void(GraphicViewVellix*, const std::string&)> hook;
    return hook;
}

// One graphic gives its own name. Several give the front one's title, provided all share exactly
// the same class; a single different class pointer makes it a multiple selection.
std::string GraphicViewVellix::selectionName() const {
    if (slist_.empty()) return kit::localized("Pellum", "Nothing Selected");
    if (slist_.size() == 1) return slist_.front()->graphicName();
    const kit::Class* c = slist_.front()->isa();
    for (const auto& g : slist_)
        if (g->isa() != c) return kit::localized("Pellum", "Multiple Selection");
    return slist_.front()->title();
}

void GraphicViewVellix::updateZoomer() {
    // The hook, when set, takes the name instead of the zoom accessory. Without it, a missing
    // window, delegate or accessory means that nothing is updated.
    if (selectionNameHook()) {
        selectionNameHook()(this, selectionName());
    } else if (kit::Window* w = window()) {
        auto* d = dynamic_cast<DocumentServices*>(w->delegate());
        if (ZoomAccessory* z = d ? d->zoomAccessory() : nullptr) z->setSelectedGraphicName(selectionName());
    }
}

void GraphicViewVellix::endChange(kit::Object* change) {
    GraphicViewTamberDesign::endChange(change);
    // The selection is fetched before the zoomer is updated, because the name is worked out from
    // slist_.
    getSelection();
    updateZoomer();
}

void GraphicViewVellix::updateInspector() {
    getLastLayerSelected();  // the layers panel, reloaded with the inspector, shows the selection's layer
    GraphicViewTamberDesign::updateInspector();
    updateZoomer();
}

// ---- Layers --------------------------------------------------------------------------------------

void GraphicViewVellix::setLastLayerSelected(int number) {
    // A number that no layer has is ignored, and the earlier choice stays.
    if (layerForNum(number)) lastLayerSelected_ = number;
}

// An empty selection gives the remembered layer. Graphics on layers 3 and 3 give 3 and store it;
// graphics on 3 and 5 give -2, which is returned but not stored.
int GraphicViewVellix::getLastLayerSelected() {
    if (slist_.empty()) return lastLayerSelected_;
    const int n = slist_.front()->layerNumber();
    for (const auto& g : slist_)
        if (g->layerNumber() != n) return -2;
    lastLayerSelected_ = n;
    return n;
}

int GraphicViewVellix::getLastLayerSelectedFromScratch() {
    const int n = getLastLayerSelected();
    // Unlike the plain lookup, this replaces a number without a layer, such as the -2 of a mixed
    // selection when no layer bears it, with 0 and stores that.
    lastLayerSelected_ = layerForNum(n) ? n : 0;
    return lastLayerSelected_;
}

void GraphicViewVellix::initWithCoder(kit::Unarchiver& coder) {
    // The base class reads its part first, since the layer lookup below depends on the page's
    // graphics and layers.
    GraphicViewTamberDesign::initWithCoder(coder);
    getLastLayerSelectedFromScratch();
}

void GraphicViewVellix::linkedGraphicWasJustDropped(Graphic* graphic) {
    // The setting is phrased the other way round from the image's flag, hence the negation. Null
    // and graphics other than images are passed over.
    if (auto* image = graphic ? dynamic_cast<Image*>(graphic) : nullptr)
        image->setDontCopyLinkLocally(!TBGetDefaultBoolValue("CopyLinkLocally"));
}

// ---- Stray graphics ------------------------------------------------------------------------------

namespace {

std::string formatCount(std::string format, int n) {
    // Only the first %d is replaced; a translation without one comes back unchanged.
    if (auto at = format.find("%d"); at != std::string::npos) format.replace(at, 2, std::to_string(n));
    return format;
}

// The rectangle under the matrix, as the corners' bounding box.
kit::Rect mapped(const kit::Rect& r, const kit::Matrix& m) {
    // All four corners are needed because a rotation can make any of them the extreme. A 10 by 2
    // rectangle at the origin, turned a quarter counterclockwise, becomes x -2, y 0, width 2,
    // height 10.
    const kit::Point corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (kit::Point p : corners) {
        p = m.transform(p);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool GraphicViewVellix::isGremlinThrough(const Graphic* graphic, const kit::Matrix* toPage) const {
    const kit::Rect b = graphic->bounds();
    // Thinness is judged on the graphic's own bounds, before the matrix, so the scale of an
    // enclosing group has no influence.
    const bool thinW = b.size.width <= 1, thinH = b.size.height <= 1;
    if (thinW && thinH) return true;
    // Something 0.5 wide and 40 high is stray unless it is an MLine, which may well be flat. When
    // both sides are at most 1, the test above has already caught lines too.
    if (thinW != thinH && !graphicIsKindNamed(graphic, "MLine")) return true;
    // Off the page: touching its edge still counts as on it (a flat line has no area).
    const kit::Rect p = toPage ? mapped(b, *toPage) : b, v = bounds();
    return p.maxX() < v.minX() || p.minX() > v.maxX() || p.maxY() < v.minY() || p.minY() > v.maxY();
}

int GraphicViewVellix::removeGremlinsIn(Group* group, const kit::Matrix* toPage, RemoveGremlinsChange* change) {
    // The loop walks a copy that holds references, so removals don't disturb it and each graphic
    // outlives its own removal. A null group stands for the page's top level.
    std::vector<kit::Ref<Graphic>> list;
    if (group) list = group->subGraphics();
    else list.assign(glist_.begin(), glist_.end());
    int removed = 0;
    // Going from the back keeps each index valid: taking out number 4 doesn't move numbers 0 to 3.
    // So the noted index is the graphic's place before this pass removed anything in front of it.
    for (std::size_t i = list.size(); i-- > 0;) {
        Graphic* g = list[i].get();
        // A group is first judged as a whole. If it is stray, it goes with its members and counts
        // as one.
        if (isGremlinThrough(g, toPage)) {
            if (change) change->noteRemoval(group, g, i);
            RemoveGremlinsChange::removeFrom(this, group, g);
            ++removed;
            continue;
        }
        auto* inner = graphicIsKindNamed(g, "Group") ? dynamic_cast<Group*>(g) : nullptr;
        if (!inner) continue;
        // The members' matrix is applied first and the outer one after it, so that bounds at any
        // depth are compared in page coordinates.
        kit::Matrix m = inner->memberMatrix();
        if (toPage) m = m.then(*toPage);
        removed += removeGremlinsIn(inner, &m, change);
        // A group left without members is removed and counted as well: two stray members that were
        // its whole content give 3.
        if (inner->subGraphics().empty()) {
            if (change) change->noteRemoval(group, g, i);
            RemoveGremlinsChange::removeFrom(this, group, g);
            ++removed;
        }
    }
    return removed;
}

int GraphicViewVellix::removeGremlins(const void* sender) {
    (void)sender;
    int count = 0;
    {
        // The inner block ends the bracket's life before an alert is shown. When nothing was
        // removed, the bracket is abandoned.
        auto change = kit::make<RemoveGremlinsChange>(this);
        ChangeBracket bracket(change.get());
        count = removeGremlinsIn(nullptr, nullptr, change.get());
        if (count == 0) bracket.abandon();
        getSelection();
    }
    if (count == 0)
        kit::runAlert(kit::localized("Pellum", "Stray Graphics"), kit::localized("Pellum", "No stray graphics were removed"),
                      kit::localized("tamberLib", "OK"));
    else
        kit::runAlert(kit::localized("Pellum", "Stray Graphics Removed"),
                      formatCount(kit::localized("Pellum", "%d stray graphics were removed"), count),
                      kit::localized("tamberLib", "OK"));
    cleanUpDirt();
    if (count) updateInspector();
    return count;
}

}  // namespace pellum
