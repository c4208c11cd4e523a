// The web export of a document: a folder with one HTML 3.2 file per page (or one file
// for all pages), "TOC.html", a link "index.html" to the first page and a folder
// "images" with the rendered pictures. Each page's body is its layout table; the site's
// settings come from the document's web manager and its page records.
#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"

namespace pellum {

class DocumentVellix;
class GraphicViewTamberDesign;
class GraphicViewVellix;
class HTMLRecord;
class PageHtmlManager;
class PageHtmlRecord;
class TableInfo;
class WebSite;

using HTMLKeyList = std::vector<kit::Ref<HTMLRecord>>;

// Export as HTML: the overlap check, the save prompt, the save panel with its accessory,
// then the pages of the chosen type. A failure stops with an alert naming the path and
// the reason.
void saveHTML(DocumentVellix& doc, kit::Object* sender = nullptr);
// Offers to save an edited document first ("HTMLSaveBeforeOutput"); always YES.
bool saveBeforeHTMLOutput(DocumentVellix& doc);

// All pages into one file. YES when the site was written; NO when stopped or failed
// (after the alert).
bool htmlOnAPage(DocumentVellix& doc, PageHtmlManager* manager, const std::string& folder,
                 bool readable, bool noGraphics);
// One file per page, or only the shown page's.
bool htmlOnMultiPages(DocumentVellix& doc, PageHtmlManager* manager, const std::string& folder,
                      bool readable, bool noGraphics, bool currentPageOnly);

// The export folder and its "images" folder, made when missing, and the spacer and credit
// pictures copied in. WebExportError when a folder cannot be made or written, or names
// something that is not a folder; nothing is changed then.
void checkAndCreatePaths(WebSite& site);
// Appends the page to the key list; for the first page the link "index.html" to its file
// is made (ours made anew, a real file left alone).
void addKeyTitle(const std::string& title, const std::string& fileName, HTMLKeyList& keys,
                 WebSite& site);

std::string startPage(DocumentVellix& doc, PageHtmlRecord* record, WebSite& site,
                      const HTMLKeyList& keys, int count, GraphicViewVellix* page,
                      const std::string& title, bool readable, bool withTOC,
                      const std::string& nextHref);
void finishPage(PageHtmlRecord* record, std::string& out, const HTMLKeyList& keys, int count,
                bool readable, bool withTOC, const std::string& nextHref);
// page null: the table of contents.
void outputHTMLHeader(DocumentVellix& doc, PageHtmlRecord* record, const std::string& title,
                      std::string& out, GraphicViewVellix* page, WebSite& site, bool readable);
void outputHTMLFooter(PageHtmlRecord* record, std::string& out, bool readable, bool addLogo);
// Page number k (from 1) of count; nextHref is the next page's file.
void outputNavigationBar(const HTMLKeyList& keys, int k, std::string& out, int count, bool isTop,
                         bool withTOC, bool readable, const std::string& nextHref);
void outputPageBar(const HTMLKeyList& keys, std::string& out, int current, bool readable);
bool outputView(DocumentVellix& doc, GraphicViewVellix* page, std::string& out, WebSite& site,
                PageHtmlRecord* record, bool readable, bool noGraphics);
kit::Ref<TableInfo> buildHTMLRecordList(DocumentVellix& doc, GraphicViewVellix* page, WebSite* site,
                                        PageHtmlRecord* record, bool noGraphics);
void buildTOC(DocumentVellix& doc, WebSite& site, const HTMLKeyList& keys, PageHtmlRecord* master,
              bool readable);
std::string TOCName(const std::string& folder);

// Writes the page in the encoding of "HTMLEncoding" (2 and below: UTF-8); a text that the
// encoding cannot hold is written as UTF-8, its META element then naming UTF-8. YES when
// written in the chosen encoding. WebExportError when it cannot be written.
bool writeToFile(WebSite& site, const std::string& path, const std::string& text);
// Opens the written site ("vesk" set: after telling where it is).
void openHTML(const std::string& path);

// Page title n (from 0), or the document's name for -1.
std::string titleForCount(const DocumentVellix& doc, int n);
std::string hrefForTitle(const std::string& title);
// The colour of the front-most text graphic of the page, else black.
kit::Ref<kit::Color> textColorFor(GraphicViewTamberDesign* page);
std::string removeUnderscores(const std::string& text);
GraphicViewVellix* viewWithName(DocumentVellix& doc, const std::string& title);

// The BODY tag of one exported page (index from 0), writing its background picture into
// "images" of the export folder.
std::string bodyStringForViewPathNum(PageHtmlRecord* record, GraphicViewTamberDesign* page,
                                     WebSite& site, int num);

}  // namespace pellum
