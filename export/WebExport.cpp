/*
 * Writes a document as web pages, into one file or one file per page. saveHTML settles overlaps,
 * saving and the folder, then hands over to one of two drivers that share the helpers for header,
 * table, navigation and footer. A driver builds each page in a string and writes it when complete,
 * while the WebSite carries claimed names and the graphics left out. Names are claimed first, then
 * folders are made, then pages rendered, because rendering already writes pictures. Destructors
 * undo the flag, the links and the progress panel on every way out.
 */
#include "export/WebExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "canvas/PageHtmlManager.h"
#include "export/HTMLExportAccessory.h"
#include "export/TableData.h"
#include "export/TableInfo.h"
#include "export/WebCommands.h"
#include "export/WebSite.h"
#include "export/WebText.h"
#include "model/BackgroundImage.h"
#include "model/DefaultsAccess.h"
#include "model/HTMLRecord.h"
#include "model/TextGraphic.h"
#include "model/TimeMonitor.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Opener.h"
#include "platform/appkit/SavePanel.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Resources.h"

namespace pellum {

namespace {

std::string L(const char* key) { return kit::localized("Pellum", key); }

// The format with each "%@" and "%d" filled in turn.
std::string fill(std::string format, std::initializer_list<std::string> values) {
    // The search resumes behind each inserted value, so a path that itself contains %@ is not
    // filled again. Surplus values are dropped, and placeholders without a value stay in the text.
    std::size_t at = 0;
    for (const std::string& v : values) {
        std::size_t a = format.find("%@", at), d = format.find("%d", at);
        std::size_t p = std::min(a, d);
        if (p == std::string::npos) break;
        format.replace(p, 2, v);
        at = p + v.size();
    }
    return format;
}

void lines(std::string& out, bool readable, int n = 1) {
    if (readable) out.append(std::size_t(n), '\n');
}

const char* const kFace = "FACE=\"HELVETICA, ARIAL, abode helvetica\"";

// The application's exporting flag, cleared however the export ends.
struct ExportingFlag {
    ExportingFlag() {
        if (AppVellix* app = AppVellix::shared()) app->setIsExportingHTML(true);
    }
    ~ExportingFlag() {
        if (AppVellix* app = AppVellix::shared()) app->setIsExportingHTML(false);
    }
};

// The page file names of this export, given to the document's links while it runs.
struct PageLinks {
    // Held by reference, so the document must outlive this object. The names are percent-encoded
    // here because they become link targets; the files themselves use the plain names.
    DocumentVellix& doc;
    PageLinks(DocumentVellix& d, const std::vector<std::string>& names) : doc(d) {
        std::vector<std::string> hrefs;
        for (const std::string& n : names) hrefs.push_back(percentEncodePath(n));
        doc.setWebPageHREFs(hrefs);
    }
    ~PageLinks() { doc.setWebPageHREFs({}); }
};

// The progress panel, ended however the export ends.
struct Progress {
    // The drivers create this inside their try block, so the panel has ended before an alert about
    // a failure or about left-out graphics appears.
    kit::Ref<TimeMonitor> monitor = TimeMonitor::newMonitor();
    explicit Progress(DocumentVellix& doc) {
        monitor->setWindowTitle(L("HTML Output"));
        monitor->beginTiming(&doc);
    }
    ~Progress() { monitor->endTiming(nullptr); }
    void rendering(int page) {
        monitor->setTitle(fill(L("Rendering Page %d..."), {std::to_string(page)}));
    }
};

void failed(const WebExportError& e) {
    std::fprintf(stderr, "web export: %s\n", e.what());
    kit::runAlert(L("Export as HTML"), fill(L("Could not write %@: %@."), {e.path(), e.reason()}));
}

// Names the graphics that did not reach their pages.
void tellLeftOut(const WebSite& site) {
    if (site.leftOut().empty()) return;
    std::string names;
    for (const std::string& n : site.leftOut()) names += (names.empty() ? "" : ", ") + n;
    kit::runAlert(
        L("Export as HTML"),
        fill(L("These graphics could not be made into pictures and were left out: %@."), {names}));
}

std::string graphicName(const Graphic* g) {
    // A note that is present and not empty names the graphic; otherwise the title is followed by
    // the identifier.
    if (g->note() && !g->note()->empty()) return *g->note();
    return g->title() + " " + std::to_string(g->identifier());
}

// The page file of each page, each one of its own.
std::vector<std::string> claimPageNames(const DocumentVellix& doc, WebSite& site) {
    // All names are claimed before a page is written, so links can point to pages that come later.
    // A title that yields no file name falls back to page.html.
    std::vector<std::string> names;
    for (int i = 0; i < doc.numberPages(); ++i) {
        std::string href = hrefForTitle(titleForCount(doc, i));
        if (href.empty()) href = "page.html";
        names.push_back(site.claimPageName(href, i == 0));
    }
    return names;
}

std::string join(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// A folder at the path: made when missing; one that is there must be a real folder
// that the export may write into.
void makeFolder(const std::string& path, bool followLink) {
    struct stat st {};
    // With followLink a link to a folder is accepted. Without it lstat sees the link itself, which
    // is not a folder, so the export stops instead of writing to wherever the link leads.
    int r = followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (r != 0) {
        // Only a missing path leads to mkdir, which makes just the last component; a missing
        // parent is therefore an error.
        if (errno != ENOENT) throw WebExportError(path, std::strerror(errno));
        if (::mkdir(path.c_str(), 0777) != 0) throw WebExportError(path, std::strerror(errno));
        return;
    }
    if (!S_ISDIR(st.st_mode)) throw WebExportError(path, L("not a folder"));
    // Creating files in a folder takes both write and search permission. The test uses the
    // effective user, for whom the later writes are judged as well.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        throw WebExportError(path, std::strerror(errno));
}

// One of the program's pictures that every site holds.
kit::Bytes resource(const char* name, const char* missing) {
    std::string source = kit::resourcePath(std::string("images/") + name);
    try {
        return kit::readFile(source, std::size_t(1) << 20);
    } catch (const kit::FileError&) {
        std::fprintf(stderr, "%s\n", missing);
        // Turned into the export's own error so that the catch in the drivers reports it like a
        // failed write.
        throw WebExportError(source, L("the program's picture is missing"));
    }
}

}  // namespace

std::string titleForCount(const DocumentVellix& doc, int n) {
    // Callers pass a page index from 0, or -1 for the document as a whole.
    return HTMLRecord::titleForCountNameDoc(n, doc.docName(), &doc);
}

std::string hrefForTitle(const std::string& title) { return HTMLRecord::hrefForTitle(title); }

std::string removeUnderscores(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '_') c = ' ';
    return out;
}

GraphicViewVellix* viewWithName(DocumentVellix& doc, const std::string& title) {
    // The loop does not stop at a match, so among pages of equal title the last one is returned,
    // and null when none matches.
    GraphicViewVellix* found = nullptr;
    for (int i = 0; i < doc.numberPages(); ++i)
        if (doc.titleForPage(i) == title) found = doc.pageList()[std::size_t(i)].get();
    return found;
}

kit::Ref<kit::Color> textColorFor(GraphicViewTamberDesign* page) {
    // The first text graphic that has a colour speaks for the whole page. A null page, or one
    // without such a graphic, gives black.
    if (page)
        for (const auto& g : page->graphics())
            if (auto* text = dynamic_cast<TextGraphic*>(g.get()))
                if (auto c = text->textColor()) return c;
    return kit::Color::black();
}

bool saveBeforeHTMLOutput(DocumentVellix& doc) {
    // Every path returns true, so no answer stops the export. Never Ask turns the question off for
    // later and does not save the document this time.
    if (!doc.isDocumentEdited() || !TBGetDefaultBoolValue("HTMLSaveBeforeOutput")) return true;
    int answer =
        kit::runAlert(L("Save Document"), L("Save document before producing the web pages?"),
                      L("Save"), L("Continue"), L("Never Ask"));
    if (answer == kit::AlertDefaultReturn)
        doc.save(nullptr);
    else if (answer == kit::AlertOtherReturn)
        TBWriteDefaultBoolValue("HTMLSaveBeforeOutput", false);
    return true;
}

void saveHTML(DocumentVellix& doc, kit::Object* sender) {
    (void)sender;
    doc.clearEditor();
    // Comes before the save question and the panel, so a user who wants to inspect an overlap is
    // not asked for a folder first.
    if (!noCollisionDetected(&doc)) return;
    saveBeforeHTMLOutput(doc);
    HTMLExportAccessory* accessory = HTMLExportAccessory::newFor(&doc);
    // One panel serves all exports of a run; its title and accessory view are set only when it is
    // made.
    static kit::Ref<kit::SavePanel> panel;
    if (!panel) {
        panel = kit::SavePanel::savePanel();
        panel->setTitle(L("Export as HTML"));
        panel->setAccessoryView(accessory->accessoryView());
    }
    panel->setRequiredFileType("");
    if (panel->runModalForDirectoryFile("", "") != kit::PanelOKButton) return;
    int type = accessory->htmlExportType();
    std::string folder = panel->filename();
    if (folder.size() > 5 && folder.compare(folder.size() - 5, 5, ".html") == 0)
        folder = kit::folderOf(folder);
    bool readable = !TBGetDefaultBoolValue("HTMLCompactOutput");
    bool noGraphics = accessory->inhibitGraphics();
    accessory->saveDefaults();

    ExportingFlag exporting;
    doc.startHTMLProduction();
    try {
        // Type 0 puts all pages into one file. The other types make a file per page, and type 4
        // renders only the page on screen.
        if (type == 0)
            htmlOnAPage(doc, doc.pageHtmlManager(), folder, readable, noGraphics);
        else
            htmlOnMultiPages(doc, doc.pageHtmlManager(), folder, readable, noGraphics, type == 4);
    } catch (const std::exception& e) {
        // The drivers report WebExportError themselves. Other standard exceptions end here with a
        // log line and no alert, and the exporting flag is still cleared.
        std::fprintf(stderr, "web export ended: %s\n", e.what());
    }
}

void checkAndCreatePaths(WebSite& site) {
    // Read first: a missing picture leaves the folder as it was.
    kit::Bytes spacer = resource("microdot.gif", "No microdot found!");
    kit::Bytes logo = resource("Created_With_Pellum.jpg", "No Created_With_Pellum found!");
    // The chosen folder may be reached through a link, the images folder may not. mkdir makes one
    // level at a time, so the site folder comes first.
    makeFolder(site.folder(), true);
    makeFolder(site.imagesFolder(), false);
    site.writeFile(join(site.imagesFolder(), "microdot.gif"), spacer);
    site.writeFile(join(site.imagesFolder(), "Created_With_Pellum.jpg"), logo);
}

void addKeyTitle(const std::string& title, const std::string& fileName, HTMLKeyList& keys,
                 WebSite& site) {
    // Only the first page meets an empty list. If its file has another name, index.html becomes a
    // link to it, since web servers commonly look for that name.
    if (keys.empty() && fileName != "index.html") {
        std::string index = join(site.folder(), "index.html");
        struct stat st {};
        bool present = ::lstat(index.c_str(), &st) == 0;
        // An old link is replaced, but a real index.html is left alone. lstat also finds a link
        // whose target is gone; symlink would fail on one left in place.
        if (present && S_ISLNK(st.st_mode)) {
            if (::unlink(index.c_str()) != 0) throw WebExportError(index, std::strerror(errno));
            present = false;
        }
        // The target is the bare file name, so the link still works after the folder is moved.
        if (!present && ::symlink(fileName.c_str(), index.c_str()) != 0)
            throw WebExportError(index, std::strerror(errno));
    }
    // Added before the page is rendered, which makes keys.size() the number of the current page,
    // counted from 1.
    keys.push_back(kit::make<HTMLRecord>());
    keys.back()->initForHREFAndCommentAndChapter(fileName, title, nullptr);
}

void outputHTMLHeader(DocumentVellix& doc, PageHtmlRecord* record, const std::string& title,
                      std::string& out, GraphicViewVellix* page, WebSite& site, bool readable) {
    out += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">";
    lines(out, readable, 2);
    out += "<HTML>";
    lines(out, readable);
    out += "<HEAD>";
    lines(out, readable);
    // writeToFile looks for exactly this text when it has to declare UTF-8 instead, so both places
    // must build it with charsetMeta.
    out += charsetMeta(charsetForEncoding(TBGetDefaultIntValue("HTMLEncoding")));
    lines(out, readable);
    out += "<TITLE>" + escapeHTML(title) + "</TITLE>";
    lines(out, readable);
    out += "<META NAME=\"Generator\" CONTENT=\"Pellum " +
           escapeHTML(QCoreApplication::applicationVersion().toStdString()) + "\">";
    lines(out, readable);
    out += "</HEAD>";
    lines(out, readable);
    std::string body;
    // The table of contents passes no page and takes the record's own body. With a page, building
    // the body tag may also write a background picture, so the images folder must exist by now.
    if (!page) {
        body = record->bodyString();
    } else {
        // The index goes into the name of the background picture; it stays 0 when the page is not
        // in the document's list.
        int num = 0;
        for (int i = 0; i < doc.numberPages(); ++i)
            if (doc.pageList()[std::size_t(i)].get() == page) num = i;
        body = bodyStringForViewPathNum(record, page, site, num);
    }
    // Used when no body tag came back: the page's own colours, or black on white without a page.
    if (body.empty()) {
        std::string bg = page ? colorStringFor(page->bgColor()) : "#ffffff";
        std::string text = page ? colorStringFor(textColorFor(page).get()) : "#000000";
        body = "<BODY BGCOLOR=\"" + bg + "\" TEXT=\"" + text + "\">";
    }
    out += body;
    lines(out, readable, 2);
    if (!record->header().empty()) {
        lines(out, readable);
        out += record->header();
        lines(out, readable, 2);
    }
}

void outputHTMLFooter(PageHtmlRecord* record, std::string& out, bool readable, bool addLogo) {
    // A footer set in the record takes the place of the credit; HTMLNoLogo is consulted only when
    // there is none.
    if (!record->footer().empty()) {
        lines(out, readable, 2);
        out += record->footer();
        lines(out, readable, 2);
    } else if (!TBGetDefaultBoolValue("HTMLNoLogo")) {
        lines(out, readable, 2);
        const char* site = "https://pellum.org/";
        if (addLogo) {
            out += std::string("<BR><CENTER><A HREF=\"") + site +
                   "\" TARGET=\"_parent\"><IMG SRC=\"images/Created_With_Pellum.jpg\" WIDTH=184 "
                   "HEIGHT=47 "
                   "BORDER=0 ALT=\"Created with Pellum\"></A><BR></CENTER>";
        } else {
            std::time_t now = std::time(nullptr);
            std::tm t{};
            localtime_r(&now, &t);
            char date[32];
            // tm counts months from 0 and years from 1900, hence the additions.
            std::snprintf(date, sizeof date, "%d/%d/%d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
            out += std::string("<FONT SIZE=1>Created by <A HREF=\"") + site + "\">Pellum</A> on " +
                   date + "</FONT>";
        }
        lines(out, readable, 2);
    }
    out += readable ? "\n\n</BODY>\n</HTML>\n" : "</BODY></HTML>\n";
}

void outputNavigationBar(const HTMLKeyList& keys, int k, std::string& out, int count, bool isTop,
                         bool withTOC, bool readable, const std::string& nextHref) {
    (void)readable;
    bool rules = !TBGetDefaultBoolValue("HTMLNoHRs");
    if (!isTop && rules) out += "<HR>\n";
    out += std::string("<FONT size=4 ") + kFace + ">";
    if (withTOC) out += "<A HREF=\"TOC.html\">TOC</A> | ";
    // k counts from 1 and includes the current page, so the previous one lies at k - 2: on page 3
    // that is keys[1], the second page. Testing k < 2 first matters, because a negative index
    // would become a huge size_t.
    if (k < 2 || std::size_t(k - 2) >= keys.size())
        out += "PREV | ";
    else
        out += "<A HREF=\"" + percentEncodePath(keys[std::size_t(k - 2)]->HREF().value_or("")) +
               "\">PREV</A> | ";
    // The following page is not in keys yet while this one is rendered, so its name comes from the
    // caller. The last page gets plain text.
    if (k < count && !nextHref.empty())
        out += "<A HREF=\"" + percentEncodePath(nextHref) + "\">NEXT</A>";
    else
        out += "NEXT";
    out += "</FONT>\n<BR>\n";
    if (isTop && rules) out += "<HR>\n";
}

void outputPageBar(const HTMLKeyList& keys, std::string& out, int current, bool readable) {
    out += "<CODE>";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string m = std::to_string(i + 1);
        // The current page appears without a link. The table of contents passes 0, which matches
        // no page, so there every number is a link.
        if (int(i + 1) == current)
            out += "[" + m + "]";
        else
            out += "[<A HREF=\"" + percentEncodePath(keys[i]->HREF().value_or("")) + "\">" + m +
                   "</A>]";
    }
    out += "</CODE><HR>";
    lines(out, readable);
}

std::string startPage(DocumentVellix& doc, PageHtmlRecord* record, WebSite& site,
                      const HTMLKeyList& keys, int count, GraphicViewVellix* page,
                      const std::string& title, bool readable, bool withTOC,
                      const std::string& nextHref) {
    std::string shown =
        record->pageTitlePrefix().empty() ? title : record->pageTitlePrefix() + " " + title;
    std::string out;
    out.reserve(4000);
    outputHTMLHeader(doc, record, shown, out, page, site, readable);
    // The list size serves as the page number, so addKeyTitle must have run for this page and not
    // yet for the next.
    if (record->useNavigationBar())
        outputNavigationBar(keys, int(keys.size()), out, count, true, withTOC, readable, nextHref);
    return out;
}

void finishPage(PageHtmlRecord* record, std::string& out, const HTMLKeyList& keys, int count,
                bool readable, bool withTOC, const std::string& nextHref) {
    if (record->useNavigationBarBelow())
        outputNavigationBar(keys, int(keys.size()), out, count, false, withTOC, readable, nextHref);
    // Separate pages end with the dated text credit; the logo picture is kept for the single file
    // and the table of contents.
    outputHTMLFooter(record, out, readable, false);
}

kit::Ref<TableInfo> buildHTMLRecordList(DocumentVellix& doc, GraphicViewVellix* page, WebSite* site,
                                        PageHtmlRecord* record, bool noGraphics) {
    auto table = kit::make<TableInfo>();
    // Without a site the table gets neither a folder nor the shared picture names. The false below
    // keeps the graphics where they are, unlike in the align command.
    std::optional<std::string> folder;
    if (site) folder = site->folder();
    table->initForViewInPRecordDocMoveThemNoGraphics(page, folder, record, &doc, false, noGraphics,
                                                     site ? site->pictureNames() : nullptr);
    return table;
}

bool outputView(DocumentVellix& doc, GraphicViewVellix* page, std::string& out, WebSite& site,
                PageHtmlRecord* record, bool readable, bool noGraphics) {
    // An empty page counts as success and simply adds no table to the output.
    if (!page || page->isEmpty()) return true;
    if (!page->selectedGraphics().empty()) {
        page->deselectAll();
        // Only the page on screen shows its selection, so the others skip this call.
        if (page == doc.canvas()) page->showSelectionCleared();
    }
    kit::Ref<TableInfo> table = buildHTMLRecordList(doc, page, &site, record, noGraphics);
    // Only collected here; tellLeftOut names them in one alert after the export.
    for (Graphic* g : table->graphicsLeftOut()) site.leaveOut(graphicName(g));
    lines(out, readable, 2);
    bool center = record->centerTable();
    if (center) {
        out += "<TABLE WIDTH=\"100%\" BORDER=0><TR ALIGN=\"CENTER\"><TD>";
        lines(out, readable, 2);
    }
    table->outputToStreamReadable(out, readable);
    lines(out, readable);
    if (center) {
        out += "</TD></TR></TABLE>";
        lines(out, readable, 2);
    }
    return true;
}

std::string TOCName(const std::string& folder) { return join(folder, "TOC.html"); }

void buildTOC(DocumentVellix& doc, WebSite& site, const HTMLKeyList& keys, PageHtmlRecord* master,
              bool readable) {
    std::string out;
    out.reserve(4000);
    outputHTMLHeader(doc, master, "Table of Contents", out, nullptr, site, readable);
    out += std::string("<CENTER><FONT size=\"5\" ") + kFace + ">" +
           escapeHTML(removeUnderscores(titleForCount(doc, -1))) +
           ": Table of Contents</FONT></CENTER><HR><P>";
    lines(out, readable, 2);
    auto title = [&](std::size_t i) { return escapeHTML(keys[i]->comment()); };
    auto href = [&](std::size_t i) { return percentEncodePath(keys[i]->HREF().value_or("")); };
    // A value of 1 gives a plain list of links. Any other value gives a picture of each page,
    // three to a row.
    if (master->textTOC() == 1) {
        out += "<UL>";
        lines(out, readable);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            out += "<LI><A HREF=\"" + href(i) + "\">" + title(i) + "</A>";
            lines(out, readable);
        }
        out += "</UL><P>";
        lines(out, readable);
    } else {
        out += "<CENTER><TABLE BORDER=0>";
        // Both lists are read at the same index, so the loop stops at the shorter one.
        for (std::size_t i = 0; i < keys.size() && i < doc.pageList().size(); ++i) {
            GraphicViewVellix* page = doc.pageList()[i].get();
            auto cell = kit::make<TableData>();
            std::string html;
            // A picture that fails costs only itself: html stays empty, the link is still written,
            // and the page is named in the closing alert.
            if (cell->initForGraphicViewInHrefForNumberPRecord(
                    page, site.folder(), keys[i]->HREF().value_or(""), &doc, int(i + 1), master,
                    site.pictureNames()))
                html = cell->htmlCode();
            else
                site.leaveOut(fill(L("the picture of page %d"), {std::to_string(i + 1)}));
            if (i % 3 == 0) {
                out += "<TR>";
                lines(out, readable);
                // A page alone in the last row gets an empty cell before it and so stands in the
                // middle column. With four pages this happens at i = 3.
                if (i + 1 == keys.size()) out += "<TD></TD>";
            }
            out += "<TD ALIGN=CENTER VALIGN=TOP><A HREF=\"" + href(i) + "\">" + title(i) +
                   "</A><BR>" + html + "</TD>";
            lines(out, readable);
            // The row closes after its third cell or after the last page: with five pages, at i =
            // 2 and i = 4. A spacer row follows.
            if (i % 3 == 2 || i + 1 == keys.size()) {
                lines(out, readable);
                out += "</TR><TR><TD> <TD> <TD> </TR>";
                lines(out, readable);
            }
        }
        out += readable ? "</TABLE></CENTER>\n\n<BR><HR>\n" : "</TABLE></CENTER><BR><HR>";
    }
    outputPageBar(keys, out, 0, readable);
    outputHTMLFooter(master, out, readable, true);
    writeToFile(site, TOCName(site.folder()), out);
}

bool writeToFile(WebSite& site, const std::string& path, const std::string& text) {
    int encoding = TBGetDefaultIntValue("HTMLEncoding");
    kit::Bytes data;
    // The result tells whether the configured encoding could hold the text, not whether a file was
    // written. After false the page has still been written, from the unconverted text.
    if (encodeForHTML(text, encoding, data)) {
        site.writeFile(path, data);
        return true;
    }
    std::fprintf(stderr,
                 "Couldn't write %s with encoding number:%d (see NSString.h for mapping). Trying "
                 "to write it "
                 "another way...\n",
                 path.c_str(), encoding);
    std::string fallback = text;
    std::string meta = charsetMeta(charsetForEncoding(encoding));
    // The page must declare the encoding it is really in, or browsers would misread it. The first
    // match is the header's own tag, since the header precedes all page content.
    if (auto at = fallback.find(meta); at != std::string::npos)
        fallback.replace(at, meta.size(), charsetMeta("UTF-8"));
    site.writeFile(path, std::string_view(fallback));
    return false;
}

void openHTML(const std::string& path) {
    // With this setting on, the user sees the folder and the page opens only on Open. With it off,
    // the page opens without asking.
    if (TBGetDefaultBoolValue("vesk")) {
        int answer = kit::runAlert(
            L("HTML Created"), fill(L("Look for your pages in %@."), {kit::folderOf(path)}),
            kit::localized("tamberLib", "OK"), kit::localized("tamberLib", "Open"));
        if (answer != kit::AlertAlternateReturn) return;
    }
    std::string error;
    // The pages are already written at this point, so a failure to open them is reported but does
    // not change the drivers' result.
    if (kit::openAddressOrFile(path, &error)) return;
    std::fprintf(stderr, "web export: %s\n", error.c_str());
    kit::runAlert(L("Export as HTML"),
                  fill(L("The web pages were written, but %@ could not be opened."), {path}));
}

bool htmlOnAPage(DocumentVellix& doc, PageHtmlManager* manager, const std::string& folder,
                 bool readable, bool noGraphics) {
    int n = doc.numberPages();
    if (n < 1) return false;
    WebSite site(folder);
    // A one-page document uses its page title; several pages in one file go under the document's
    // title, count -1.
    std::string name = hrefForTitle(titleForCount(doc, n == 1 ? 0 : -1));
    if (name.empty()) name = "page.html";
    name = site.claimPageName(name, true);
    std::string path = join(site.folder(), name);
    // Links to pages of the document point into the one file.
    PageLinks links(doc, std::vector<std::string>(std::size_t(n), name));
    try {
        checkAndCreatePaths(site);
        PageHtmlRecord* master = manager->masterRecord();
        Progress progress(doc);
        progress.rendering(1);
        // Four pages report 0.15, 0.4, 0.65 and 0.9 as they finish. A single page uses a step of
        // 0.5, so it reports 0.4 and leaves room for the closing steps.
        float step = n == 1 ? 0.5f : 1.0f / float(n);
        std::string out;
        out.reserve(4000);
        // One file has one body tag, so the background and colours of the first page apply to all
        // of them.
        outputHTMLHeader(doc, master, titleForCount(doc, n == 1 ? 0 : -1), out,
                         doc.pageList()[0].get(), site, readable);
        for (int i = 0; i < n; ++i) {
            progress.rendering(i + 1);
            doc.setCurrentHTMLPageNumber(i + 1);
            outputView(doc, doc.pageList()[std::size_t(i)].get(), out, site, master, readable,
                       noGraphics);
            out += "<BR><HR><BR>";
            // Cancelling returns without an alert. The text is still only in memory, so no page
            // file is written, though pictures may already be in the folder.
            if (!progress.monitor->percentageDone(step * float(i + 1) - 0.1f)) return false;
        }
        if (!progress.monitor->percentageDone(0.9f)) return false;
        progress.monitor->setTitle(L("Opening HTML..."));
        outputHTMLFooter(master, out, readable, true);
        writeToFile(site, path, out);
    } catch (const WebExportError& e) {
        failed(e);
        return false;
    }
    tellLeftOut(site);
    openHTML(path);
    return true;
}

bool htmlOnMultiPages(DocumentVellix& doc, PageHtmlManager* manager, const std::string& folder,
                      bool readable, bool noGraphics, bool currentPageOnly) {
    int n = doc.numberPages();
    if (n <= 1) return htmlOnAPage(doc, manager, folder, readable, noGraphics);
    WebSite site(folder);
    std::vector<std::string> names = claimPageNames(doc, site);
    PageLinks links(doc, names);
    PageHtmlRecord* master = manager->masterRecord();
    bool withTOC = !master->noTOC();
    // The page on screen: while exporting, the page number is the one being written.
    int current = 0;
    for (int i = 0; i < n; ++i)
        if (doc.pageList()[std::size_t(i)].get() == doc.canvas()) current = i;
    std::string opened;
    try {
        checkAndCreatePaths(site);
        HTMLKeyList keys;
        Progress progress(doc);
        float step = 1.0f / float(n);
        if (!currentPageOnly) progress.rendering(1);
        if (!progress.monitor->percentageDone(step / 3)) return false;
        for (int i = 0; i < n; ++i) {
            GraphicViewVellix* page = doc.pageList()[std::size_t(i)].get();
            PageHtmlRecord* record = manager->recordForView(page);
            // A page without a record of its own is exported with the master settings.
            if (!record) record = master;
            std::string title = titleForCount(doc, i);
            // Runs for every page even when only one is rendered. Otherwise the rendered page
            // would get the wrong number and a wrong PREV link.
            addKeyTitle(title, names[std::size_t(i)], keys, site);
            if (!currentPageOnly || i == current) {
                progress.rendering(i + 1);
                doc.setCurrentHTMLPageNumber(i + 1);
                std::string next = i + 1 < n ? names[std::size_t(i + 1)] : std::string();
                std::string out =
                    startPage(doc, record, site, keys, n, page, title, readable, withTOC, next);
                outputView(doc, page, out, site, record, readable, noGraphics);
                finishPage(record, out, keys, n, readable, withTOC, next);
                writeToFile(site, join(site.folder(), names[std::size_t(i)]), out);
            }
            // Pages written before the user cancels stay in the folder.
            if (!progress.monitor->percentageDone(step * float(i + 1) - 0.1f)) return false;
        }
        if (!progress.monitor->percentageDone(0.85f)) return false;
        // Decides what is opened at the end. When only the current page is rendered, the table of
        // contents is not built again, even if pages link to it.
        if (currentPageOnly) {
            opened = join(site.folder(), names[std::size_t(std::max(0, current))]);
        } else if (withTOC) {
            progress.monitor->setTitle(L("Creating TOC..."));
            buildTOC(doc, site, keys, master, readable);
            opened = TOCName(site.folder());
        } else {
            opened = join(site.folder(), names[0]);
        }
    } catch (const WebExportError& e) {
        failed(e);
        return false;
    }
    tellLeftOut(site);
    openHTML(opened);
    return true;
}

std::string bodyStringForViewPathNum(PageHtmlRecord* record, GraphicViewTamberDesign* page,
                                     WebSite& site, int num) {
    // A body set by the user is taken as it stands; no background picture is written for it.
    if (record->userSetBody()) return record->bodyString();
    // The page's own colour counts only when the record asks for it and there is a page.
    const kit::Color* bg = record->bgColorFromView() && page ? page->bgColor() : record->bgColor();
    std::string relative;
    auto* picture = page && page->backgroundImageVisible()
                        ? dynamic_cast<BackgroundImage*>(page->templateImage())
                        : nullptr;
    if (picture) {
        bool gif = TBGetDefaultBoolValue("useGifs");
        // Page index 0 asks for background_1.jpg, or .gif with useGifs. The name that claim
        // returns is used for both the file and the link, so the two agree.
        std::string name = site.pictureNames()->claim("background_" + std::to_string(num + 1) +
                                                      (gif ? ".gif" : ".jpg"));
        try {
            kit::Ref<RotImage> image = picture->dissolvedImage(bg);
            bool written = false;
            if (image)
                TableData::outputImagePathUseGifferPRecordForView(
                    image.get(), join(site.imagesFolder(), name), gif, record, page, &written);
            // Linked only once the picture has been written; otherwise relative stays empty.
            if (written) relative = "images/" + name;
        } catch (const std::exception& e) {
            // The background is optional, so this failure is logged and the page goes on without
            // it.
            std::fprintf(stderr, "web export: no background picture for page %d: %s\n", num + 1,
                         e.what());
        }
    }
    return PageHtmlRecord::bodyStringForBGTextLinkAlinkVlinkImageURL(
        bg, record->textColor(), record->linkColor(), record->alinkColor(), record->vlinkColor(),
        percentEncodePath(relative));
}

}  // namespace pellum
