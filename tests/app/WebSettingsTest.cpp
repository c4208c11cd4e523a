// The document's web settings: unique web titles, the export folder, anchors by page and
// the page number while a site is written.
#include <gtest/gtest.h>

#include "MenuBarWindow.h"
#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "model/DefaultsAccess.h"

namespace pellum {
namespace {

using WebSettings = testing_support::MenuBarWindow;

TEST_F(WebSettings, PageTitlesBecomeUniqueAgainstThePagesBefore) {
    doc->addPages(3);
    ASSERT_EQ(doc->numberPages(), 4);
    // The null entry leaves the third page without any title, a case checked apart from the empty
    // title that it gets further down.
    const char* titles[] = {"Home", "Home", nullptr, "About"};
    for (int i = 0; i < 4; ++i)
        if (titles[i]) doc->pageList()[std::size_t(i)]->setPageTitle(titles[i]);
    EXPECT_EQ(doc->titleForPage(0), "Home");
    // titleForPage counts pages from 0. The second "Home" finds one equal title before it and gets
    // the suffix 2; the first keeps its plain name. Indexes outside the four pages, 4 and -1,
    // answer an empty string.
    EXPECT_EQ(doc->titleForPage(1), "Home-2");
    EXPECT_EQ(doc->titleForPage(2), "");  // no title, no web title
    EXPECT_EQ(doc->titleForPage(3), "About");
    EXPECT_EQ(doc->titleForPage(4), "");
    EXPECT_EQ(doc->titleForPage(-1), "");
    doc->pageList()[2]->setPageTitle("");
    EXPECT_EQ(doc->titleForPage(2), "");
    // The suffix is the number of earlier hits plus one, so 2 hits give "Home-3".
    EXPECT_EQ(DocumentVellix::stringForHits("Home", 2), "Home-3");
}

TEST_F(WebSettings, TheExportFolderIsTheDefaultOrTheDocumentsFolder) {
    // An empty default makes the document fall back on its own folder, so it is emptied before the
    // first check, whatever was stored earlier.
    TBWriteDefaultStringValue("HTMLDestinationDirectory", "");
    const std::string folder = std::string(getenv("TEST_TMPDIR"));
    const std::string name = "site.pellum";
    doc->setNameAndDirectory(&name, &folder);
    // The answer comes without a closing slash, so this comparison holds when TEST_TMPDIR ends in
    // one.
    EXPECT_EQ(doc->destinationDirectory() + "/", folder);
    TBWriteDefaultStringValue("HTMLDestinationDirectory", "/srv/www");
    EXPECT_EQ(doc->destinationDirectory(), "/srv/www");
    TBWriteDefaultStringValue("HTMLDestinationDirectory", "");
}

TEST_F(WebSettings, AnExportNumbersItsPagesAndTheManagerKeepsTheMasterRecord) {
    doc->addPages(2);
    doc->goToPage(2);
    EXPECT_EQ(doc->currentPageNumber(), 2);
    // The document keeps the page on screen and the page being written apart, and the app's
    // exporting flag decides which one currentPageNumber answers. Production starts at 1 and is
    // then moved to 3; with the flag off, the 2 from before is back.
    doc->startHTMLProduction();
    app->setIsExportingHTML(true);
    EXPECT_EQ(doc->currentPageNumber(), 1);
    doc->setCurrentHTMLPageNumber(3);
    EXPECT_EQ(doc->currentPageNumber(), 3);
    app->setIsExportingHTML(false);
    EXPECT_EQ(doc->currentPageNumber(), 2);

    // Unlike titleForPage, anchorsForPage counts from 1: with three pages, 0 and 4 are both out of
    // range, and page 1 is the first entry of pageList.
    EXPECT_TRUE(doc->anchorsForPage(0).empty());
    EXPECT_TRUE(doc->anchorsForPage(4).empty());
    EXPECT_EQ(doc->anchorsForPage(1), doc->pageList()[0]->anchors());

    PageHtmlManager* manager = doc->pageHtmlManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(doc->pageHtmlManager(), manager);
    // The cast makes both sides pointers to the same base type before they are compared.
    EXPECT_EQ(manager->doc(), static_cast<PageHtmlDocument*>(doc.get()));
    EXPECT_EQ(manager->masterRecord(), doc->masterRecord());
    // This page was given no record of its own, so the manager answers with the master record.
    EXPECT_EQ(manager->recordForView(doc->pageList()[1].get()), manager->masterRecord());
}

}  // namespace
}  // namespace pellum

#include "platform/appkit/Alert.h"
#include "platform/appkit/Pasteboard.h"

namespace pellum {
namespace {

// The document offers its saved file to services; an edited one asks to save first.
TEST_F(WebSettings, ServicesGetTheSavedFileOnly) {
    EXPECT_TRUE(DocumentTamberDesign::registeredForServices());
    kit::Pasteboard* pb = kit::Pasteboard::named("service request");
    EXPECT_EQ(doc->validRequestorForSendTypeReturnType(kit::FilenamesPboardType, ""), nullptr);  // never saved
    EXPECT_FALSE(doc->writeSelectionToPasteboardTypes(pb, {kit::FilenamesPboardType}));

    const std::string folder = std::string(getenv("TEST_TMPDIR")) + "served";
    const std::string name = "served doc.pellum";
    doc->setNameAndDirectory(&name, &folder);
    // A name and folder together with this flag are enough for the document to offer itself. It
    // does so only for file names sent with nothing asked in return; another send type or a return
    // type gives null.
    doc->setHaveSavedDocument(true);
    EXPECT_EQ(doc->validRequestorForSendTypeReturnType(kit::FilenamesPboardType, ""), doc.get());
    EXPECT_EQ(doc->validRequestorForSendTypeReturnType(kit::StringPboardType, ""), nullptr);
    EXPECT_EQ(doc->validRequestorForSendTypeReturnType(kit::FilenamesPboardType, kit::StringPboardType), nullptr);
    EXPECT_FALSE(doc->writeSelectionToPasteboardTypes(pb, {kit::StringPboardType}));

    std::vector<kit::AlertRequest> asked;
    // The hook writes to a local vector, so it is removed again before the test ends.
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        asked.push_back(r);
        return int(kit::AlertAlternateReturn);  // Don't Save
    });
    doc->clean();
    ASSERT_TRUE(doc->writeSelectionToPasteboardTypes(pb, {kit::FilenamesPboardType}));
    EXPECT_TRUE(asked.empty());
    doc->dirty();
    // The clean document went out without a question; the edited one asks once, and Don't Save
    // still lets the write go ahead.
    ASSERT_TRUE(doc->writeSelectionToPasteboardTypes(pb, {kit::FilenamesPboardType}));
    kit::setAlertHook({});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Service");
    std::optional<kit::Bytes> data = pb->dataForType(kit::FilenamesPboardType);
    ASSERT_TRUE(data);
    // The path travels as a file URL, with the space written as %20 and the line ended by a
    // carriage return and line feed.
    EXPECT_EQ(std::string(data->begin(), data->end()), "file://" + folder + "/served%20doc.pellum\r\n");
}

}  // namespace
}  // namespace pellum
