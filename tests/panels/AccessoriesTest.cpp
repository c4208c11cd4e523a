// The accessory views of the print, template, import and data-link panels.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/DefaultsTB.h"
#include "app/FileOpening.h"
#include "model/CanvasServices.h"
#include "model/DefaultsAccess.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "panels/TBPanelAccessory.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {
namespace {

// Clicks the accessories' own widgets and compares them with the state behind them: a stored
// default, an image's link flag, the link-or-copy choice and the folder handed to a panel. The
// accessories are shared instances, so what one test leaves set would meet the next; the tests end
// by removing the default, emptying the choice, choosing copy again or clearing the setter. Link
// is a stub that gives an image something to hold as its link.
class Link : public DataLink {
public:
    int disposition() const override { return 0; }
    void breakLink() override {}
};

TEST(Accessories, ThePrintSwitchShowsTheDefaultEachTimeAndWritesIt) {
    DefaultsTB::sharedInstance();
    kit::UserDefaults& defaults = kit::UserDefaults::standardUserDefaults();
    PrintPanelAccessory* acc = PrintPanelAccessory::instance();
    EXPECT_EQ(acc, PrintPanelAccessory::instance());
    for (bool stored : {true, false}) {
        defaults.setBoolForKey(stored, "PrintFileNameAndDate");
        // The view is asked for after the default is written, because asking for it brings the
        // switch up to date.
        ASSERT_TRUE(acc->accessoryView());
        EXPECT_EQ(acc->printFileSwitch()->isChecked(), stored);
    }
    // The loop ended on false, so the switch starts off and the two clicks store true, then false.
    acc->printFileSwitch()->click();
    EXPECT_TRUE(TBGetDefaultBoolValue("PrintFileNameAndDate"));
    acc->printFileSwitch()->click();
    EXPECT_FALSE(TBGetDefaultBoolValue("PrintFileNameAndDate"));
    defaults.removeObjectForKey("PrintFileNameAndDate");
}

TEST(Accessories, TheLinkChoiceFollowsTheSelectedGraphicAndSetsIt) {
    DefaultsTB::sharedInstance();
    TBLinkAccessory* acc = TBLinkAccessory::sharedInstance();
    QButtonGroup* matrix = acc->cacheOrTrashMatrix();
    auto enabled = [&] { return matrix->button(0)->isEnabled() && matrix->button(1)->isEnabled(); };
    acc->updateForGraphic(nullptr);
    EXPECT_EQ(matrix->checkedId(), -1);
    EXPECT_FALSE(enabled());

    auto image = kit::make<Image>();
    std::string why;
    ASSERT_TRUE(image->initWithFile(PELLUM_SOURCE_DIR "/../shared/corpus/tiff/rgb8-lzw.tif", &why)) << why;
    image->setLink(kit::make<Link>().get());
    // True maps to button 1 and false to button 0. Ending on false leaves the click on button 1
    // below a real change.
    for (bool onlyLink : {true, false}) {
        image->setDontCopyLinkLocally(onlyLink);
        acc->updateForGraphic(image.get());
        EXPECT_EQ(matrix->checkedId(), onlyLink ? 1 : 0);
        EXPECT_TRUE(enabled());
    }
    matrix->button(1)->click();
    EXPECT_TRUE(image->dontCopyLinkLocally());
    matrix->button(0)->click();
    EXPECT_FALSE(image->dontCopyLinkLocally());
    // Back to nothing selected: the choice is emptied again.
    acc->updateForGraphic(nullptr);
    EXPECT_EQ(matrix->checkedId(), -1);
    EXPECT_FALSE(enabled());
}

TEST(Accessories, ImportCopiesUnlessLinkIsChosen) {
    ImportLinkCopyAcc* acc = ImportLinkCopyAcc::sharedInstance();
    EXPECT_FALSE(acc->isLink());
    acc->linkOrCopyMatrix()->button(1)->click();
    EXPECT_TRUE(acc->isLink());
    acc->linkOrCopyMatrix()->button(0)->click();
    EXPECT_FALSE(acc->isLink());
}

TEST(Accessories, TheTemplateChoiceSetsThePanelsFolder) {
    DefaultsTB::sharedInstance();
    OpenTemplateAccessory* acc = OpenTemplateAccessory::instance();
    EXPECT_NE(static_cast<OpenTemplateAccessory*>(SaveTemplateAccessory::instance()), acc);
    std::vector<std::string> folders;
    // The setter captures a local by reference, so it has to be cleared before the test returns.
    acc->setPanelDirectorySetter([&](const std::string& f) { folders.push_back(f); });
    acc->selectTag(0);
    acc->updatePath();
    acc->updatePath();
    // Two entries for two updatePath() calls: an unchanged folder is reported again.
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], FileOpening::templateDirectory(false));
    EXPECT_NE(folders[0].find("/Templates"), std::string::npos);
    acc->setPanelDirectorySetter(nullptr);
}

}  // namespace
}  // namespace pellum
