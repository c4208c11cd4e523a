// Effects: one folder of files of one kind shown as entries of a menu; choosing an entry
// opens its file. Files are added through an open panel (copied into the folder) and
// deleted through an open panel or the delete panel, only inside the folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "panels/DocInfo.h"
#include "platform/appkit/Panel.h"

class QListWidget;

namespace pellum {

class Effects : public kit::Object {
    KIT_CLASS(Effects)
public:
    using Opener = std::function<void(const std::string& path)>;

    Effects();
    ~Effects() override;

    void setMenu(kit::Menu* menu) { menu_ = menu; }
    kit::Menu* menu() const { return menu_; }
    // Lists the folder's files of the kind after the menu's fixed items, sorted by name;
    // false without a menu or a folder.
    bool buildEffectsListInKindUsingTo(const std::string& folder, const std::string& kind, Opener opener);
    const std::string& folder() const { return folder_; }
    int menuCount() const { return menuCount_; }
    const std::vector<kit::Ref<DocInfo>>& effectsList() const { return effectsList_; }

    // The entry of the item's title; false (logged) when none.
    bool openEffect(const kit::MenuItem* item);
    // Opens every entry in order; a click or key press meanwhile stops it (and is taken).
    void openAll();
    void addEffect();
    // Copies the file into the folder and lists it; false (after an alert) when refused.
    bool addEffectNamed(const std::string& path);
    // Appends an entry unless the name is listed (alert "Add Image").
    bool addEffectToList(const std::string& path, const std::string& name);
    bool removeEffectFromList(const std::string& name);
    void runDeletePanel();
    // Removes the file of the delete panel's chosen row, then its entry.
    void acceptDelete();
    void cancelDelete();
    void deleteEffect();
    // Removes a listed file when it lies in the library folder; false otherwise.
    bool removeFileOfEntry(const std::string& path);
    void setDeleteEnable();
    void setDeleteCell(kit::MenuItem* cell) { deleteCell_ = cell; }
    QListWidget* deleteListMatrix() const { return deleteList_; }
    kit::Panel* deletePanel() const { return deletePanel_.get(); }

    // Every library made, to find the one an item belongs to.
    static Effects* libraryOfItem(const kit::MenuItem* item);
    // Registers "openEffect:" for the libraries' items.
    static void registerOpenAction();

private:
    void makeDeletePanel();
    kit::Menu* menu_ = nullptr;
    int menuCount_ = 0;
    std::vector<kit::Ref<DocInfo>> effectsList_;
    Opener opener_;
    std::string folder_;
    std::string fileType_;
    bool deleteFlag_ = false;
    kit::MenuItem* deleteCell_ = nullptr;
    kit::Ref<kit::Panel> deletePanel_;
    QListWidget* deleteList_ = nullptr;
};

}  // namespace pellum
