/*
 * Runs a list of graphics through an EPS print operation and returns the PostScript as bytes. A
 * caller gets a canvas from renderer, sets its graphics, then asks for the data inside a
 * rectangle. The canvas is marked busy while it renders, so a rendering started from within gets a
 * canvas of its own.
 */
#include "panels/PatternSpitOutView.h"

#include "platform/appkit/PrintOperation.h"
#include "platform/graphics/PSContext.h"

namespace pellum {

KIT_DEFINE_CLASS(PatternSpitOutView, GraphicViewTamberDesign, 0)

namespace {

// The tile's drawing and nothing else of a job.
class TilePrintable : public kit::Printable {
public:
    explicit TilePrintable(const GraphicList& graphics) : graphics_(graphics) {}
    kit::Rect rectForPage(int n) override { (void)n; return {}; }
    void drawPageRect(const kit::Rect& r) override {
        // Walked from the back, so the first graphic in the list is painted last and ends up on
        // top.
        for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) (*it)->draw(r);
    }

private:
    // Only a reference: the list must outlive this object.
    const GraphicList& graphics_;
};

}  // namespace

PatternSpitOutView::PatternSpitOutView() = default;
PatternSpitOutView::PatternSpitOutView(const kit::Rect& frame) : GraphicViewTamberDesign(frame) {}

kit::Ref<PatternSpitOutView> PatternSpitOutView::renderer() {
    static kit::Ref<PatternSpitOutView> kept = kit::make<PatternSpitOutView>(kit::Rect(0, 0, 500, 500));
    if (!kept->busy_) return kept;
    return kit::make<PatternSpitOutView>(kit::Rect(0, 0, 500, 500));
}

void PatternSpitOutView::setGraphicsNoBoxGraphic(const kit::Array* graphics) {
    glist_.clear();
    slist_.clear();
    if (!graphics) return;
    for (const auto& o : graphics->objects())
        if (auto* g = kit::cast<Graphic>(o.get())) glist_.push_back(kit::Ref<Graphic>(g));
}

kit::Bytes PatternSpitOutView::dataWithEPSInsideRect(const kit::Rect& r) {
    busy_ = true;
    // Clears the flag on every way out, including the early return and an exception. Left set, it
    // would make renderer create a new canvas on each call.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{busy_};
    // The list is copied: a graphic's drawing never changes what is being walked.
    const GraphicList graphics = glist_;
    TilePrintable printable(graphics);
    kit::Ref<kit::PrintOperation> op = kit::PrintOperation::EPSOperationWithViewInsideRect(&printable, r);
    if (!op->runOperation()) return {};
    const std::string& ps = op->postScript();
    return kit::Bytes(ps.begin(), ps.end());
}

}  // namespace pellum
