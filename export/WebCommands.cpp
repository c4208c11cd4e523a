/*
 * Builds a page's table for two purposes: to pull the graphics onto its edges, or only to find
 * graphics that it cannot keep apart. Both go through TableInfo, where one flag decides whether
 * graphics move, so the check moves nothing. The check asks the user at each conflict it finds,
 * and its result tells the web export whether to start.
 */
#include "export/WebCommands.h"

#include <algorithm>
#include <cstdio>

#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "canvas/changes/MoveDifferentChange.h"
#include "export/TableInfo.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Alert.h"

namespace pellum {

namespace {

PageHtmlRecord* recordOf(DocumentVellix* doc, GraphicViewTamberDesign* view) {
    return doc ? doc->pageHtmlManager()->recordForView(view) : nullptr;
}

bool overlap(const kit::Rect& a, const kit::Rect& b) {
    // Both extents must be above zero, so boxes that only touch do not overlap: 0 to 10 and 10 to
    // 20 share a width of 0.
    float w = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width) - std::max(a.origin.x, b.origin.x);
    float h = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height) - std::max(a.origin.y, b.origin.y);
    return w > 0 && h > 0;
}

}  // namespace

void alignToTableInRecord(GraphicViewTamberDesign* view, PageHtmlRecord* record, DocumentVellix* doc) {
    if (!view) return;
    auto table = kit::make<TableInfo>();
    table->initForViewInPRecordDocMoveThemNoGraphics(view, std::nullopt, record, doc, true, true);
    view->cleanUpDirt();
}

void alignToTable(DocumentVellix* doc, kit::Object* sender) {
    (void)sender;
    if (!doc) return;
    // Runs before the HTML test, so the editor is cleared even where nothing gets aligned.
    doc->clearEditor();
    if (!doc->isHTML()) return;
    GraphicViewTamberDesign* view = doc->canvas();
    if (!view) return;
    auto change = kit::make<MoveDifferentChange>(view);
    // The graphics must move while this bracket is open to become part of the change.
    ChangeBracket bracket(change.get(), view);
    doc->setShowTables(true);
    alignToTableInRecord(view, recordOf(doc, view), doc);
}

bool noCollisionDetectedOnPageCanceled(DocumentVellix* doc, int page, int* canceled) {
    if (!doc || page < 0 || page >= doc->numberPages()) return true;
    GraphicViewVellix* view = doc->pageList()[std::size_t(page)].get();
    if (view->graphics().size() <= 1) return true;
    auto table = kit::make<TableInfo>();
    table->initForViewInPRecordDocMoveThemNoGraphics(view, std::nullopt, recordOf(doc, view), doc, false, true);
    // The cells in table order, then those the table drops for starting at the same
    // edges as a written one: each of those is reported even when the boxes only touch.
    std::vector<TableData*> cells;
    // These pointers borrow from the table, which lives until the function returns.
    for (const auto& c : table->sortedTableItems()) cells.push_back(c.get());
    const std::size_t written = cells.size();
    for (TableData* c : table->droppedTableItems()) cells.push_back(c);

    bool answer = true;
    for (std::size_t i = 1; i < cells.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            // Dropped cells follow the written ones in the list, so only an index from written
            // upwards is compared by its start.
            bool sameStart = i >= written && cells[i]->row() == cells[j]->row() &&
                             cells[i]->column() == cells[j]->column();
            if (!sameStart && !overlap(cells[i]->drawRect(), cells[j]->drawRect())) continue;
            char message[512];
            std::snprintf(message, sizeof message,
                          "Some graphics on page %d overlap. This will produce incorrect Web pages. 'Object->Group' "
                          "overlapping objects, or use 'HTML->Align To Table Cells'. You can also change the "
                          "'Coalesce Cells' in Document HTML.",
                          page + 1);
            // Inspecting ends the check at once. The other two answers let the scan go on, so a
            // later pair asks again; after Help the result stays false.
            int choice = kit::runAlert("Graphics Overlap!", message, "Inspect Page", "Continue Anyway", "Help");
            if (choice == kit::AlertDefaultReturn) {
                doc->setShowTables(true);
                doc->goToPage(page + 1);
                if (Graphic* g = cells[i]->graphic()) {
                    view->selectGraphic(g);
                    view->scrollRectToVisible(g->bounds());
                }
                view->cleanUpDirt();
                return false;
            }
            if (choice == kit::AlertAlternateReturn) {
                if (canceled) *canceled = 1;
            } else {
                answer = false;
                if (AppVellix* app = AppVellix::shared()) app->HTMLHelp(nullptr);
            }
        }
    }
    return answer;
}

bool noCollisionDetected(DocumentVellix* doc) {
    if (!doc) return true;
    if (TBGetDefaultIntValue("HTMLStyle") == 4)
        return noCollisionDetectedOnPageCanceled(doc, doc->currentPageNumber() - 1, nullptr);
    for (int page = 0; page < doc->numberPages(); ++page) {
        int canceled = 0;
        // The result is tested before canceled, so Help on one pair outweighs Continue Anyway on
        // another. Continuing also skips the remaining pages.
        if (!noCollisionDetectedOnPageCanceled(doc, page, &canceled)) return false;
        if (canceled) return true;
    }
    return true;
}

}  // namespace pellum
