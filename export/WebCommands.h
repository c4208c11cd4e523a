// The web commands of documents that need the page tables: Align to Table and the
// overlap check that guards the web export.
#pragma once

#include "platform/foundation/Object.h"

namespace pellum {

class DocumentVellix;
class GraphicViewTamberDesign;
class PageHtmlRecord;

// Moves every graphic of the current page onto the edges of the page's table, as one
// Undo step "Align to Table", and shows the tables. Nothing outside an HTML document.
void alignToTable(DocumentVellix* doc, kit::Object* sender);
// The page's graphics onto its table's edges (no undo record of its own), then a redraw.
void alignToTableInRecord(GraphicViewTamberDesign* view, PageHtmlRecord* record, DocumentVellix* doc);

// YES when no page to export holds graphics that the table cannot keep apart (boxes that
// overlap, or two graphics starting at the same edges, of which the table keeps one),
// or the user chose to go on. "HTMLStyle" 4 examines the current page only.
bool noCollisionDetected(DocumentVellix* doc);
// One page (index from 0); *canceled becomes 1 when the user chose "Continue Anyway".
bool noCollisionDetectedOnPageCanceled(DocumentVellix* doc, int page, int* canceled);

}  // namespace pellum
