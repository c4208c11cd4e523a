// Pagewalk: the page browser, one floating panel over the main window's document. Column
// 0 lists the pages by title, the next columns the graphics of the chosen page and the
// members of a chosen group, each by its name. The panel shows the chosen item's name
// and web link, shows it in the document, takes the document's current page and
// selection, renames pages and graphics (one Undo step each) and edits a graphic's link.
// It follows the application through the window notifications and the page changes;
// the document is not owned, and forgotten when its window closes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/PlugInPanel.h"
#include "platform/appkit/Browser.h"
#include "platform/appkit/Panel.h"
#include "platform/appkit/Responder.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kit {
class Notification;
}

namespace pellum {

class DocumentVellix;
class Graphic;
class GraphicView;

class Pagewalk : public kit::Responder, public PlugInPanel, public kit::BrowserDelegate {
    KIT_CLASS(Pagewalk)
public:
    using Graphics = std::vector<kit::Ref<Graphic>>;

    Pagewalk();
    ~Pagewalk() override;
    // The one browser of the process, made on first use.
    static Pagewalk* sharedInstance();

    void orderFront(kit::Object* sender) override;
    void updateForDocument(DocumentTamberDesign* document) override;
    // The menu action: the application's current document.
    void update(kit::Object* sender = nullptr);
    // The document's window closes: only the browsed document is forgotten.
    void empty(DocumentVellix* document);
    // The browsed document while its window is open; null otherwise.
    DocumentVellix* document() const;

    // ---- Browser delegate ---------------------------------------------------------------
    int browserNumberOfRowsInColumn(kit::Browser& browser, int column) override;
    void browserWillDisplayCellAtRowColumn(kit::Browser& browser, kit::BrowserCell& cell, int row,
                                           int column) override;
    std::string browserTitleOfColumn(kit::Browser& browser, int column) override;
    bool browserIsColumnValid(kit::Browser& browser, int column) override;

    // ---- Actions ------------------------------------------------------------------------
    void selectAnItem();
    // The browsed page becomes the current page (one Undo step), a browsed graphic's
    // outermost group the page's selection.
    void findSelectedInDoc();
    // The browser takes the document's current page and its selected graphic.
    void selectTheGraphic();
    // Opens the chosen cell for editing; fromTab browses the item again.
    void editMe(bool fromTab = false);
    void changeTheName();
    // Renames the browsed page (its title) or graphic (its note) as one Undo step.
    void reallyChangeNameByNameField(const std::string& name, bool byNameField);
    // A new web record for the browsed graphic from the link fields; no Undo step.
    void changeHtmlRecord();
    void loadImagePath();

    // ---- Look-ups -----------------------------------------------------------------------
    // Page title n (from 0) as the web export names it.
    std::string titleForCount(int n) const;
    GraphicView* viewInBrowser() const;
    std::optional<Graphics> graphicsForPathLevel(const std::string& path, int level) const;
    Graphic* graphicForPathLevelAtRow(const std::string& path, int level, int row) const;
    Graphic* selectedGraphic() const;
    std::optional<Graphics> graphicsAtLevelInTopLevelGraphicsPath(int level, const Graphics& list,
                                                                 const std::string& path) const;
    // The last graphic of the list with that name; null when none.
    static Graphic* findGraphicWithNameIn(const std::string& name, const Graphics& list);
    std::vector<std::string> pathComponents(const std::string& path) const;
    static Graphic* firstSelectable(Graphic* graphic);
    // -1 nothing, 0 inside a group, 1 a page, 2 a text at the top of its page, 3 any other.
    static int enablingForGraphic(Graphic* graphic);
    void updateEnabledGraphic(int level, Graphic* graphic);
    void updateUI();
    void selectCurrentPage();
    void needToReloadAndSelect();
    int enablingLevel() const { return level_; }

    // ---- The panel ----------------------------------------------------------------------
    kit::Panel* panel() const { return panel_.get(); }
    kit::Browser* browser() const { return browser_; }
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* urlField() const { return urlField_; }
    QLineEdit* altField() const { return altField_; }
    QLineEdit* useThisImageField() const { return useThisImageField_; }
    QPushButton* displayButton() const { return displayButton_; }
    QPushButton* getCurrentButton() const { return getCurrentButton_; }
    QPushButton* openImageButton() const { return openImageButton_; }
    QLabel* URLtext() const { return URLtext_; }
    QLabel* ALTtext() const { return ALTtext_; }

private:
    kit::Ref<kit::Panel> panel_;
    QWidget* controls_ = nullptr;
    kit::Browser* browser_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLineEdit* urlField_ = nullptr;
    QLineEdit* altField_ = nullptr;
    QLineEdit* useThisImageField_ = nullptr;
    QPushButton* displayButton_ = nullptr;
    QPushButton* getCurrentButton_ = nullptr;
    QPushButton* openImageButton_ = nullptr;
    QLabel* URLtext_ = nullptr;
    QLabel* ALTtext_ = nullptr;

    // The controls take the panel's content size.
    struct Resizer : kit::WindowDelegate {
        QWidget* controls = nullptr;
        void windowDidResize(kit::Window* window) override;
    } resizer_;

    DocumentVellix* doc_ = nullptr;  // not owned: see document()
    int needToReloadColumn_ = -1;
    // The browsed document changed, and the columns do not show it yet.
    bool docChanged_ = false;
    int level_ = -1;

    void makePanel();
    // The graphic the path's last component names in the list of the chosen column.
    Graphic* browsedGraphic() const;
    bool editingEnded(int row, int column, const std::string& text, kit::Browser::TextMovement movement);
    void aWindowBecameMain(const kit::Notification& n);
    void aWindowWillClose(const kit::Notification& n);
    void updateNotification(const kit::Notification& n);
};

}  // namespace pellum
