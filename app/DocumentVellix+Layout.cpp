// Settings applied to every page of a document: ruler units and caching.
#include "app/DocumentVellix.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Application.h"

#include <cmath>

namespace pellum {

// Applies settings to every page of a document: caching of graphics, ruler units and page layout.
// Each walks pageList_ and then refreshes the shown page once. changeLayout runs the panel and
// records a PageLayoutChange; the edit, its undo and its redo all go through
// doLayoutChangesAndUnitsMoveBy, so they treat the pages alike.
void DocumentVellix::updateUseCache(bool flag) {
    GraphicViewTamberDesign* shown = canvas();
    const bool tooClose = shown && shown->zoom() > TBGetDefaultFloatValue("FastZoomAbove");
    for (auto it = pageList_.rbegin(); it != pageList_.rend(); ++it) {
        // Above the zoom limit caching is not turned on for any page, but turning it off always
        // goes through.
        if (flag && tooClose) continue;
        for (const kit::Ref<Graphic>& g : (*it)->graphics()) g->setCacheable(flag);
    }
    if (shown) shown->cleanUpDirt();
}

void DocumentVellix::updateUnits(int units) {
    GraphicViewTamberDesign* shown = canvas();
    // Read before the loop below overwrites the page's units; otherwise the comparison after it
    // could not see a change.
    const int previous = shown ? shown->units() : units;
    if (scrollView_) scrollView_->setMetricUnits(shown ? shown->zoom() : 1.0f, units);
    for (auto it = pageList_.rbegin(); it != pageList_.rend(); ++it) (*it)->setUnits(units);
    if (shown && (units & 3) != previous) {
        resetScrollers();
        shown->cleanUpDirt();
        dirty();
        if (window() && kit::Application::shared().mainWindow() == window()) updateInspector();
    }
}

}  // namespace pellum

// ---- Page layout ---------------------------------------------------------------------------------

#include "app/DrawPageLayout.h"
#include "app/PageChange.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

// Page layout as one step: the print settings, page size, units and the graphics' offset.
class PageLayoutChange : public PageChange {
public:
    // Copies, not pointers, so later changes to the document's print settings leave this record
    // intact.
    PrintInfo before, after;
    kit::Size oldSize, newSize;
    int oldUnits = 0, newUnits = 0;
    float dy = 0;
    std::string changeName() const override { return kit::localized("Pellum", "Page Layout"); }
    void undoChange() override {
        if (document_) apply(before, oldSize, oldUnits, -dy);
        PageChange::undoChange();
    }
    void redoChange() override {
        if (document_) apply(after, newSize, newUnits, dy);
        PageChange::redoChange();
    }

private:
    // Undo passes the old values with -dy, redo the new ones with dy. The print settings are set
    // before the pages are laid out.
    void apply(const PrintInfo& info, kit::Size size, int units, float offset) {
        if (PrintInfo* p = document_->printInfo()) DrawPageLayout::applySetup(DrawPageLayout::setupOf(info), *p);
        document_->doLayoutChangesAndUnitsMoveBy(size, units, offset);
    }
};

}  // namespace

// The page is the paper less its margins: 612 by 792 with margins of 36 on all sides gives 540 by
// 720. A side below 1 or not finite becomes 1, so margins wider than the paper still leave a page.
kit::Size DocumentVellix::pageSizeOf(const PrintInfo& info) {
    auto side = [](float v) { return std::isfinite(v) && v >= 1 ? v : 1.0f; };
    return {side(info.paperSize.width - info.leftMargin - info.rightMargin),
            side(info.paperSize.height - info.topMargin - info.bottomMargin)};
}

void DocumentVellix::doLayoutChangesAndUnitsMoveBy(kit::Size size, int units, float dy) {
    const kit::Point offset(0, dy);
    for (auto it = pageList_.rbegin(); it != pageList_.rend(); ++it) {
        GraphicViewVellix* page = it->get();
        page->setFrameSize(size);
        page->setUnits(units);
        // When a page grows from 700 to 800 high, dy is 100 and each graphic moves by 100, keeping
        // its distance from the edge at y = height.
        if (dy != 0)
            for (const kit::Ref<Graphic>& g : page->graphics()) g->moveBy(&offset);
    }
    if (GraphicViewTamberDesign* shown = canvas()) {
        resetScrollers();
        shown->cleanUpDirt();
    }
    scrollToTop();
    dirty();
}

void DocumentVellix::changeLayout(kit::Object* sender) {
    (void)sender;
    GraphicViewTamberDesign* shown = canvas();
    if (!shown || !printInfo_) return;
    const float zoom = shown->zoom();
    const int units = shown->units();
    clearEditor();
    // Copied before the panel runs, because the panel is given the document's own print settings
    // to change.
    PrintInfo before = *printInfo_;
    DrawPageLayout* panel = DrawPageLayout::pageLayout();
    if (panel->runModalForUnitsPrintInfo(units, printInfo_.get()) != kit::PageLayout::OK) return;
    const kit::Size oldSize = shown->bounds().size;
    const kit::Size size = pageSizeOf(*printInfo_);
    const int picked = panel->pickedUnits();
    const float dy = size.height - oldSize.height;
    if (size == oldSize && picked == units) return;  // a page that stays as it is records nothing
    auto change = kit::make<PageLayoutChange>();
    change->initDocument(this);
    change->before = before;
    change->after = *printInfo_;
    change->oldSize = oldSize;
    change->newSize = size;
    change->oldUnits = units;
    change->newUnits = picked;
    change->dy = dy;
    // The record is filled in before it starts, and the pages change between startChange and
    // endChange.
    change->startChange();
    doLayoutChangesAndUnitsMoveBy(size, picked, dy);
    change->endChange();
    if (scrollView_) scrollView_->resizeRulersUnits(zoom, picked);
    updateInspector();
}

}  // namespace pellum
