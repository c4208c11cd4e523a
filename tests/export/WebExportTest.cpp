// The web export's site: the files it writes for each export type, the names of pages
// and pictures, the index link, re-exports into the same folder, links planted in it,
// folders it may not write, and the encodings of the pages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "app/DocumentVellix.h"
#include "app/ZoomMultiPageAccessory.h"
#include "canvas/TiledScrollView.h"
#include "canvas/CanvasInspector.h"
#include "canvas/PageHtmlManager.h"
#include "export/ExportStartup.h"
#include "export/HTMLExportAccessory.h"
#include "export/WebExport.h"
#include "export/WebSite.h"
#include "model/DefaultsAccess.h"
#include "model/HTMLRecord.h"
#include "model/Rectangle.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/Opener.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/DocumentWindowFixture.h"

namespace pellum {
namespace {

namespace fs = std::filesystem;

struct WebExport : testing_support::DocumentWindowFixture {
    void SetUp() override {
        // The web commands of the windows made from now on.
        session = registerExport();
        DocumentWindowFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/site";
        std::string name = "My Report.pellum", where = dir.path().toStdString();
        doc->setNameAndDirectory(&name, &where);
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r.message);
            return int(kit::AlertDefaultReturn);
        });
        kit::setOpenerHook([this](const std::vector<std::string>& args) {
            opened.push_back(args.back());
            return true;
        });
    }
    void TearDown() override {
        kit::setAlertHook(nullptr);
        kit::setOpenerHook(nullptr);
        for (const char* key : {"HTMLEncoding", "HTMLStyle", "HTMLCenterTable", "HTMLEmptyMethod"})
            kit::UserDefaults::standardUserDefaults().removeObjectForKey(key);
        DocumentWindowFixture::TearDown();
        session = nullptr;
    }
    void pages(int n) {
        if (n > 1) doc->addPages(n - 1);
        ASSERT_EQ(doc->numberPages(), n);
        for (int i = 0; i < n; ++i) box(i, 40 + 20 * i, 300, 100, 60);
    }
    void box(int page, float x, float y, float w, float h) {
        auto g = kit::make<Rectangle>();
        g->setBounds({x, y, w, h});
        g->activate();
        g->deselect();
        doc->pageList()[std::size_t(page)]->insertGraphic(g.get());
    }
    void title(int page, const std::string& t) {
        doc->pageList()[std::size_t(page)]->setPageTitle(t);
    }
    bool perPage(bool currentOnly = false) {
        return htmlOnMultiPages(*doc, doc->pageHtmlManager(), folder, true, false, currentOnly);
    }
    bool oneFile() { return htmlOnAPage(*doc, doc->pageHtmlManager(), folder, true, false); }
    // The names in a folder, "images/" before those inside images.
    std::set<std::string> files() const {
        std::set<std::string> out;
        if (!fs::is_directory(folder)) return out;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            out.insert(e.path().lexically_relative(folder).string());
        return out;
    }
    std::string read(const std::string& name) const {
        kit::Bytes b = kit::readFile(folder + "/" + name);
        return {b.begin(), b.end()};
    }
    std::string linkAt(const std::string& name) const {
        std::error_code ec;
        return fs::is_symlink(folder + "/" + name, ec)
                   ? fs::read_symlink(folder + "/" + name).string()
                   : "";
    }

    kit::Ref<kit::Object> session;
    QTemporaryDir dir;
    std::string folder;
    std::vector<std::string> alerts, opened;
};

std::set<std::string> withImages(std::set<std::string> pages,
                                 const std::set<std::string>& pictures) {
    pages.insert({"images", "images/microdot.gif", "images/Created_With_Pellum.jpg"});
    for (const std::string& p : pictures) pages.insert("images/" + p);
    return pages;
}

TEST_F(WebExport, EachTypeWritesItsFileSet) {
    pages(3);
    ASSERT_TRUE(perPage());
    std::set<std::string> set = files();
    for (const char* page :
         {"My_Report_1.html", "My_Report_2.html", "My_Report_3.html", "TOC.html", "index.html"})
        EXPECT_TRUE(set.count(page)) << page;
    EXPECT_EQ(linkAt("index.html"), "My_Report_1.html");
    EXPECT_TRUE(set.count("images/microdot.gif") && set.count("images/Created_With_Pellum.jpg"));
    EXPECT_EQ(opened, std::vector<std::string>{folder + "/TOC.html"});
    EXPECT_TRUE(alerts.empty());

    // Page 2 links back to page 1 and on to page 3; page 3 has no next page.
    std::string second = read("My_Report_2.html"), third = read("My_Report_3.html");
    EXPECT_NE(second.find(
                  "<A HREF=\"My_Report_1.html\">PREV</A> | <A HREF=\"My_Report_3.html\">NEXT</A>"),
              std::string::npos);
    EXPECT_NE(third.find("<A HREF=\"My_Report_2.html\">PREV</A> | NEXT</FONT>"), std::string::npos);
    EXPECT_NE(second.find("<TITLE>My Report_2</TITLE>"), std::string::npos);
    EXPECT_NE(second.find("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0"), std::string::npos);
    EXPECT_NE(read("TOC.html").find("My Report: Table of Contents"), std::string::npos);

    // All pages into one file: named after the document, pages apart by a rule.
    fs::remove_all(folder);
    opened.clear();
    ASSERT_TRUE(oneFile());
    std::set<std::string> one = files();
    EXPECT_TRUE(one.count("My_Report.html"));
    EXPECT_FALSE(one.count("index.html") || one.count("TOC.html"));
    std::string all = read("My_Report.html");
    std::size_t rules = 0;
    for (std::size_t at = 0; (at = all.find("<BR><HR><BR>", at)) != std::string::npos; ++at)
        ++rules;
    EXPECT_EQ(rules, 3u);

    // The current page only: its file, still the index link, no contents.
    fs::remove_all(folder);
    doc->goToPage(2);
    ASSERT_TRUE(perPage(true));
    std::set<std::string> current = files();
    EXPECT_TRUE(current.count("My_Report_2.html"));
    EXPECT_FALSE(current.count("My_Report_1.html") || current.count("TOC.html"));
    EXPECT_EQ(linkAt("index.html"), "My_Report_1.html");
    EXPECT_EQ(opened.back(), folder + "/My_Report_2.html");
}

TEST_F(WebExport, OnePageIsOneFileWithoutIndexOrContents) {
    pages(1);
    ASSERT_TRUE(perPage());
    std::set<std::string> set = files();
    EXPECT_TRUE(set.count("My_Report_1.html"));
    EXPECT_FALSE(set.count("index.html") || set.count("TOC.html"));
}

// The record's settings reach the pages: title prefix, raw header and footer (the footer
// replaces the credit), bars above and below, the contents as a list or as page pictures,
// and compact output without the line breaks of readable output.
TEST_F(WebExport, TheRecordShapesHeadBarsFootAndContents) {
    pages(3);
    PageHtmlRecord* master = doc->pageHtmlManager()->masterRecord();
    master->setPageTitlePrefix("Acme");
    master->setHeader("<P>head & <B>bold</B></P>");
    master->setUseNavigationBar(true);
    master->setUseNavigationBarBelow(false);
    master->setTextTOC(1);
    ASSERT_TRUE(perPage());
    std::string second = read("My_Report_2.html");
    EXPECT_NE(second.find("<TITLE>Acme My Report_2</TITLE>"), std::string::npos);
    EXPECT_NE(second.find("<P>head & <B>bold</B></P>"), std::string::npos);
    EXPECT_NE(second.find("PREV</A> | <A HREF=\"My_Report_3.html\">NEXT</A></FONT>\n<BR>\n<HR>\n"),
              std::string::npos);
    EXPECT_EQ(second.find("<HR>\n<FONT"), std::string::npos);  // no bar below
    EXPECT_NE(second.find("Created by <A HREF="), std::string::npos);
    std::string toc = read("TOC.html");
    EXPECT_NE(toc.find("<UL>\n<LI><A HREF=\"My_Report_1.html\">My Report_1</A>\n"),
              std::string::npos);
    EXPECT_NE(toc.find("Created_With_Pellum.jpg"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "/images/Mini_1.jpg"));

    // A footer of the record in place of the credit; the contents as page pictures.
    fs::remove_all(folder);
    master->setFooter("<P>foot</P>");
    master->setTextTOC(0);
    ASSERT_TRUE(perPage());
    EXPECT_EQ(read("My_Report_2.html").find("Created"), std::string::npos);
    EXPECT_NE(read("My_Report_2.html").find("<P>foot</P>\n\n\n\n</BODY>"), std::string::npos);
    toc = read("TOC.html");
    for (int i = 1; i <= 3; ++i) {
        std::string mini = "Mini_" + std::to_string(i) + ".jpg";
        EXPECT_TRUE(fs::is_regular_file(folder + "/images/" + mini)) << mini;
        EXPECT_NE(toc.find("images/" + mini), std::string::npos) << mini;
    }

    // Compact output: only the bars' own line breaks and the last one.
    fs::remove_all(folder);
    master->setUseNavigationBar(false);
    ASSERT_TRUE(htmlOnMultiPages(*doc, doc->pageHtmlManager(), folder, false, false, false));
    std::string compact = read("My_Report_1.html");
    EXPECT_EQ(compact.find("\n\n"), std::string::npos);
    EXPECT_EQ(compact.find("<!--"), std::string::npos);
    EXPECT_NE(compact.find("</BODY></HTML>\n"), std::string::npos);
}

// Stop in the progress panel: one file writes nothing; files per page keep the pages
// written so far and make no contents.
TEST_F(WebExport, StopEndsThePageLoop) {
    pages(3);
    auto pressStopSoon = [] {
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text() == "Stop" && b->isVisible()) b->click();
        });
    };
    pressStopSoon();
    EXPECT_FALSE(oneFile());
    EXPECT_FALSE(fs::exists(folder + "/My_Report.html"));
    pressStopSoon();
    EXPECT_FALSE(perPage());
    EXPECT_FALSE(fs::exists(folder + "/TOC.html"));
    EXPECT_FALSE(fs::exists(folder + "/My_Report_3.html"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(alerts.empty());
}

// Titles whose file names clash, a page titled TOC and a later page titled index each get
// their own file; the bars and the contents link to the names given.
TEST_F(WebExport, ClashingTitlesGetFilesOfTheirOwn) {
    struct Case {
        std::vector<std::string> titles;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {{"A B", "A-B", "A_B"}, {"A_B.html", "A_B_2.html", "A_B_3.html"}},
        {{"TOC", "Next", "index"}, {"TOC_2.html", "Next.html", "index_2.html"}},
        {{"index", "Two", "Three"}, {"index.html", "Two.html", "Three.html"}},
    };
    pages(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titles[0] + "," + c.titles[1] + "," + c.titles[2]);
        fs::remove_all(folder);
        for (int i = 0; i < 3; ++i) title(i, c.titles[std::size_t(i)]);
        ASSERT_TRUE(perPage());
        for (const std::string& f : c.files)
            EXPECT_TRUE(fs::is_regular_file(folder + "/" + f)) << f;
        EXPECT_NE(read(c.files[1])
                      .find("<A HREF=\"" + c.files[0] + "\">PREV</A> | <A HREF=\"" + c.files[2] +
                            "\">NEXT</A>"),
                  std::string::npos);
        std::string toc = read("TOC.html");
        EXPECT_NE(toc.find("Table of Contents"), std::string::npos);
        for (const std::string& f : c.files)
            EXPECT_NE(toc.find("HREF=\"" + f + "\""), std::string::npos) << f;
        // A first page named index needs no link; otherwise the link names the first page.
        if (c.files[0] == "index.html")
            EXPECT_FALSE(fs::is_symlink(folder + "/index.html"));
        else
            EXPECT_EQ(linkAt("index.html"), c.files[0]);
    }
}

// A link of a graphic to another page follows the file that page was given.
TEST_F(WebExport, LinksToPagesFollowTheirFiles) {
    pages(3);
    title(0, "A B");
    title(1, "A-B");
    auto* g = doc->pageList()[0]->graphics().front().get();
    auto link = kit::make<HTMLRecord>();
    link->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor(
        std::string("x"), std::string("to two"), true, 2, std::nullopt, std::nullopt);
    g->setHtmlRecord(link.get());
    ASSERT_TRUE(perPage());
    EXPECT_NE(read("A_B.html").find("HREF=\"A_B_2.html\""), std::string::npos);
    // Outside an export the link names the page's own file name again.
    EXPECT_EQ(link->HREFForDoc(doc.get()).value_or(""), "A_B.html");
}

// Exporting again into the same folder replaces the site; links planted at its names are
// replaced, never followed; a real index.html stays.
TEST_F(WebExport, ReExportReplacesLinksAndKeepsARealIndex) {
    pages(3);
    ASSERT_TRUE(perPage());
    ASSERT_TRUE(perPage()) << (alerts.empty() ? "" : alerts.back());
    EXPECT_EQ(linkAt("index.html"), "My_Report_1.html");

    // A link at a page's name and at index.html, both to a file outside the site.
    const std::string outside = dir.path().toStdString() + "/outside.txt";
    { kit::writeFileAtomically(outside, kit::Bytes{'k', 'e', 'e', 'p'}); }
    fs::remove(folder + "/My_Report_2.html");
    fs::create_symlink(outside, folder + "/My_Report_2.html");
    fs::remove(folder + "/index.html");
    fs::create_symlink(outside, folder + "/index.html");
    title(0, "Cover");
    ASSERT_TRUE(perPage());
    kit::Bytes kept = kit::readFile(outside);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
    EXPECT_FALSE(fs::is_symlink(folder + "/My_Report_2.html"));
    EXPECT_NE(read("My_Report_2.html").find("<HTML>"), std::string::npos);
    EXPECT_EQ(linkAt("index.html"), "Cover.html");

    // The user's own index.html is left alone.
    fs::remove(folder + "/index.html");
    kit::writeFileAtomically(folder + "/index.html", kit::Bytes{'m', 'i', 'n', 'e'});
    ASSERT_TRUE(perPage());
    EXPECT_EQ(read("index.html"), "mine");
}

// Runs the body with the effective user "nobody" when the test runs as root, so that
// permissions count.
template <class F>
void unprivileged(F body) {
    if (geteuid() != 0) return body();
    ASSERT_EQ(seteuid(65534), 0);
    body();
    ASSERT_EQ(seteuid(0), 0);
}

// What cannot be written stops the export before anything changes, with an alert that
// names the path and the reason.
TEST_F(WebExport, AFolderThatCannotBeWrittenChangesNothing) {
    pages(2);
    const std::string outside = dir.path().toStdString() + "/elsewhere";
    fs::create_directories(outside);
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string named;
        bool asNobody = false;
    };
    const Case cases[] = {
        {"images is a link",
         [&] {
             fs::create_directories(folder);
             fs::create_directory_symlink(outside, folder + "/images");
         },
         folder + "/images"},
        {"images is a file",
         [&] {
             fs::create_directories(folder);
             kit::writeFileAtomically(folder + "/images", {});
         },
         folder + "/images"},
        {"the folder is a file", [&] { kit::writeFileAtomically(folder, {}); }, folder},
        {"the folder may not be written",
         [&] {
             fs::create_directories(folder);
             chmod(folder.c_str(), 0555);
         },
         folder, true},
    };
    chmod(dir.path().toStdString().c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        alerts.clear();
        opened.clear();
        c.plant();
        std::set<std::string> before = files();
        bool ok = true;
        if (c.asNobody)
            unprivileged([&] { ok = perPage(); });
        else
            ok = perPage();
        EXPECT_FALSE(ok);
        EXPECT_EQ(files(), before);
        EXPECT_TRUE(fs::is_empty(outside));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].find(c.named + ":"), std::string::npos) << alerts[0];
        EXPECT_TRUE(opened.empty());
        chmod(folder.c_str(), 0755);
    }
}

// A page that cannot be written ends the export there, with the page's path and the reason.
TEST_F(WebExport, AFailedWriteStopsWithItsPath) {
    pages(3);
    const std::string second = folder + "/My_Report_2.html";
    kit::renameFunctionForTesting() = [&](const char* from, const char* to) {
        if (second == to) {
            errno = ENOSPC;
            return -1;
        }
        return ::rename(from, to);
    };
    bool ok = perPage();
    kit::renameFunctionForTesting() = nullptr;
    EXPECT_FALSE(ok);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(second + ":"), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[0].find(std::strerror(ENOSPC)), std::string::npos) << alerts[0];
    EXPECT_TRUE(fs::is_regular_file(folder + "/My_Report_1.html"));
    EXPECT_FALSE(fs::exists(second) || fs::exists(folder + "/My_Report_3.html") ||
                 fs::exists(folder + "/TOC.html"));
    EXPECT_TRUE(opened.empty());
    // No temporary file is left behind.
    for (const std::string& f : files())
        EXPECT_EQ(f.find("My_Report_2.html."), std::string::npos) << f;
}

// An accented title in a one-byte encoding and in seven-bit text; the META element names
// the charset, also the fallback's after a failed conversion.
TEST_F(WebExport, PagesAreWrittenInTheChosenEncoding) {
    pages(2);
    title(0, "Café");
    struct Case {
        int encoding;
        const char* title;
        std::string bytes;
        const char* charset;
    };
    const Case cases[] = {
        {2, "Café", "<TITLE>Caf\xC3\xA9</TITLE>", "UTF-8"},
        {5, "Café", "<TITLE>Caf\xE9</TITLE>", "ISO-8859-1"},
        {7, "Café", "<TITLE>Caf\\351</TITLE>", "US-ASCII"},
        {5, "α-Café", "<TITLE>\xCE\xB1-Caf\xC3\xA9</TITLE>", "UTF-8"},
        {6, "Café", "<TITLE>Caf\xC3\xA9</TITLE>", "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.encoding) + " " + c.title);
        fs::remove_all(folder);
        title(0, c.title);
        TBWriteDefaultIntValue("HTMLEncoding", c.encoding);
        ASSERT_TRUE(perPage());
        std::string file = hrefForTitle(c.title);
        std::string page = read(file);
        EXPECT_NE(page.find(c.bytes), std::string::npos);
        EXPECT_NE(page.find(charsetMeta(c.charset)), std::string::npos);
        // The accented file name is percent-encoded where pages link to it.
        std::string href =
            std::string("<A HREF=\"") + (c.title[0] == 'C' ? "Caf%C3%A9" : "%CE%B1_Caf%C3%A9");
        EXPECT_NE(read("My_Report_2.html").find(href + ".html\">PREV</A>"), std::string::npos);
    }
}

// The command from the window: the save prompt, the panel with the accessory, a name
// ending in ".html" standing for its folder, the type the accessory shows.
TEST_F(WebExport, TheCommandAsksThenExportsTheChosenType) {
    pages(2);
    TBWriteDefaultIntValue("HTMLStyle", 0);
    TBWriteDefaultBoolValue("HTMLSaveBeforeOutput", true);
    std::vector<kit::FilePanelRequest> panels;
    kit::setFilePanelHook([&](const kit::FilePanelRequest& r) {
        panels.push_back(r);
        return std::vector<std::string>{folder + "/chosen.html"};
    });
    std::vector<std::string> titles;
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        titles.push_back(r.title);
        return int(kit::AlertOtherReturn);  // Never Ask
    });
    fs::create_directories(folder);
    doc->window()->tryToPerform("saveHTML:", nullptr);
    kit::setFilePanelHook(nullptr);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].title, "Export as HTML");
    EXPECT_EQ(panels[0].accessoryView, HTMLExportAccessory::newFor(doc.get())->accessoryView());
    EXPECT_EQ(titles, std::vector<std::string>{"Save Document"});
    EXPECT_FALSE(TBGetDefaultBoolValue("HTMLSaveBeforeOutput"));
    EXPECT_TRUE(fs::is_regular_file(folder + "/My_Report.html"));
    EXPECT_FALSE(AppVellix::shared()->isExportingHTML());
    kit::UserDefaults::standardUserDefaults().removeObjectForKey("HTMLSaveBeforeOutput");

    // Overlapping graphics: inspecting the page ends the command before the panel.
    box(0, 50, 310, 100, 60);
    titles.clear();
    kit::setFilePanelHook([&](const kit::FilePanelRequest& r) {
        panels.push_back(r);
        return std::vector<std::string>{};
    });
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        titles.push_back(r.title);
        return int(kit::AlertDefaultReturn);
    });
    doc->window()->tryToPerform("saveHTML:", nullptr);
    kit::setFilePanelHook(nullptr);
    EXPECT_EQ(titles, std::vector<std::string>{"Graphics Overlap!"});
    EXPECT_EQ(panels.size(), 1u);
}

// The export clears the pages' selection for their pictures: the window's name field says
// so afterwards. A site no program opens is named in an alert.
TEST_F(WebExport, AfterTheCommandTheWindowShowsNoSelectionAndAnUnopenedSiteIsNamed) {
    pages(2);
    TBWriteDefaultIntValue("HTMLStyle", 2);
    TBWriteDefaultBoolValue("HTMLSaveBeforeOutput", false);
    auto* strip = dynamic_cast<ZoomMultiPageAccessory*>(doc->scrollView()->zoomAccessory());
    ASSERT_TRUE(strip);
    auto* page = dynamic_cast<GraphicViewVellix*>(doc->canvas());
    ASSERT_TRUE(page);
    Graphic* g = page->graphics().front().get();
    page->selectGraphic(g);
    page->updateInspector();
    ASSERT_EQ(strip->graphicNameField()->text().toStdString(), g->graphicName());
    kit::setFilePanelHook([&](const kit::FilePanelRequest&) { return std::vector<std::string>{folder}; });
    kit::setOpenerHook([this](const std::vector<std::string>& args) {
        opened.push_back(args.back());
        return false;
    });
    struct : CanvasInspector {
        void loadInspectorsIn(const std::deque<kit::Ref<Graphic>>& selection, GraphicView*) override {
            selected = selection.size();
        }
        void loadViewInspectorForView(GraphicView* view) override { pagePane = view; }
        std::size_t selected = 0;
        GraphicView* pagePane = nullptr;
    } inspector;
    CanvasInspector::setShared(&inspector);
    QString shownAtTheAlert;
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        alerts.push_back(r.message);
        shownAtTheAlert = strip->graphicNameField()->text();
        return int(kit::AlertDefaultReturn);
    });
    inspector.selected = 1;
    doc->window()->tryToPerform("saveHTML:", nullptr);
    CanvasInspector::setShared(nullptr);
    kit::setFilePanelHook(nullptr);
    kit::UserDefaults::standardUserDefaults().removeObjectForKey("HTMLSaveBeforeOutput");
    EXPECT_EQ(inspector.selected, 0u);
    EXPECT_EQ(inspector.pagePane, page);
    EXPECT_FALSE(g->isSelected());
    EXPECT_EQ(strip->graphicNameField()->text(), "Nothing Selected");
    ASSERT_EQ(opened, std::vector<std::string>{folder + "/TOC.html"});
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(folder + "/TOC.html could not be opened"), std::string::npos) << alerts[0];
    EXPECT_EQ(shownAtTheAlert, "Nothing Selected");
}

TEST_F(WebExport, TheAccessoryOffersTheTypesThePagesAllow) {
    auto& defaults = kit::UserDefaults::standardUserDefaults();
    TBWriteDefaultIntValue("HTMLStyle", 0);
    HTMLExportAccessory* a = HTMLExportAccessory::newFor(doc.get());
    ASSERT_TRUE(a->accessoryView());
    // One page: one file per page only; saving then stores 2.
    EXPECT_EQ(a->htmlExportType(), 2);
    EXPECT_FALSE(a->htmlTypeMatrix()->button(0)->isEnabled());
    EXPECT_FALSE(a->htmlTypeMatrix()->button(4)->isEnabled());
    a->saveDefaults();
    EXPECT_EQ(TBGetDefaultIntValue("HTMLStyle"), 2);
    EXPECT_EQ(defaults.integerForKey("HTMLEmptyMethod"), 0);
    // Several pages: the type last saved, every type offered.
    TBWriteDefaultIntValue("HTMLStyle", 4);
    doc->addPages(1);
    HTMLExportAccessory::newFor(doc.get());
    EXPECT_EQ(a->htmlExportType(), 4);
    EXPECT_TRUE(a->htmlTypeMatrix()->button(0)->isEnabled());
    // The centring switch writes its default at once.
    a->floatInTableSwitch()->setChecked(false);
    EXPECT_FALSE(TBGetDefaultBoolValue("HTMLCenterTable"));
    a->floatInTableSwitch()->setChecked(true);
    EXPECT_TRUE(TBGetDefaultBoolValue("HTMLCenterTable"));
}

}  // namespace
}  // namespace pellum
