// TableData: one graphic as one cell of a page's layout table, with the HTML that fills
// the cell: the graphic's own HTML, its text as HTML, its alternate image, or a picture
// of it rendered into the export's "images" folder. Also makes the small page pictures
// of a picture table of contents and writes single images for the page settings.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Image.h"

namespace pellum {

class DocumentVellix;
class Graphic;
class GraphicViewTamberDesign;
class PageHtmlRecord;
class WebFileNames;

class TableData : public kit::Object {
    KIT_CLASS(TableData)
public:
    TableData() = default;

    // The layout-only cell: graphic, canvas, canvas bounds, box and record; no HTML.
    TableData* initForGraphicForForViewPRecord(Graphic* g, DocumentVellix* doc, GraphicViewTamberDesign* view,
                                               PageHtmlRecord* record);
    // The full cell; null when its picture could not be made. Picture names are claimed
    // in names (when given) so that no two pictures of one export share a file.
    TableData* initForGraphicInForForViewPRecordNoGraphics(Graphic* g, const std::string& folder,
                                                           DocumentVellix* doc, GraphicViewTamberDesign* view,
                                                           PageHtmlRecord* record, bool noGraphics,
                                                           WebFileNames* names = nullptr);
    // A mini page picture cell of a page (number from 1) linking to href; null on failure.
    TableData* initForGraphicViewInHrefForNumberPRecord(GraphicViewTamberDesign* page, const std::string& folder,
                                                        const std::string& href, DocumentVellix* doc, int number,
                                                        PageHtmlRecord* record, WebFileNames* names = nullptr);
    // Writes the image to the full path as GIF or JPEG; the cell's only effect is the file.
    // success (when given) tells whether the file was written.
    static kit::Ref<TableData> outputImagePathUseGifferPRecordForView(kit::Image* image, const std::string& path,
                                                                      bool useGiffer, PageHtmlRecord* record,
                                                                      GraphicViewTamberDesign* view,
                                                                      bool* success = nullptr);
    TableData* initImagePathUseGifferPRecordForView(kit::Image* image, const std::string& path, bool useGiffer,
                                                    PageHtmlRecord* record, GraphicViewTamberDesign* view,
                                                    bool* success = nullptr);

    const std::string& htmlCode() const { return htmlCode_; }
    const std::string& HREF() const { return href_; }
    Graphic* graphic() const { return g_; }
    kit::Rect gRect() const { return gRect_; }
    const kit::Rect& drawRect() const { return gRect_; }
    kit::Rect viewRect() const { return viewRect_; }
    int row() const { return row_; }
    int column() const { return col_; }
    int rowSpan() const { return rowSpan_; }
    int colSpan() const { return colSpan_; }
    void setRow(int n) { row_ = n; }
    void setColumn(int n) { col_ = n; }
    void setRowSpan(int n) { rowSpan_ = n; }
    void setColSpan(int n) { colSpan_ = n; }
    int maxCSpan() const { return col_ + colSpan_; }
    int maxRSpan() const { return row_ + rowSpan_; }
    bool usesRowAndCol(int r, int c) const;
    std::string description() const override;

    // The picture of a graphic, or (without one) of an image, under "images" of the folder,
    // and its HTML; NO when it could not be made.
    bool outputGraphicPathForWithTitleAndHREFImagePageNumberPRecordViewNoGraphicsSourceAnchor(
        Graphic* g, const std::string& folder, DocumentVellix* doc, const std::string& title,
        const std::string& href, kit::Image* image, int pageNumber, PageHtmlRecord* record,
        GraphicViewTamberDesign* view, bool noGraphics, const std::string& sourceAnchor);
    // The src of an alternate image: an absolute path that reads as a picture is copied
    // into "images" (answering "images/NAME"); a relative one is answered unchanged;
    // nothing when an absolute path is no picture or cannot be copied.
    std::optional<std::string> processAltImageToDestPath(const std::string& altImage, const std::string& folder);
    static bool writeTIFFTo(kit::Image* image, const std::string& path);
    static bool writeGraphicToByFree(Graphic* g, const std::string& path, GraphicViewTamberDesign* view);

private:
    void altImageHTML(const std::string& href, const std::string& anchor, const std::string& src);

    std::string htmlCode_;
    std::string href_;
    int row_ = 0, col_ = 0, rowSpan_ = 0, colSpan_ = 0;
    Graphic* g_ = nullptr;
    kit::Rect viewRect_;
    kit::Rect gRect_;
    PageHtmlRecord* pRecord_ = nullptr;
    GraphicViewTamberDesign* graphicView_ = nullptr;
    WebFileNames* names_ = nullptr;
};

}  // namespace pellum
