/*
 * Ties a file path to the menu item made for it, so that the item can later be taken out again.
 */
#include "panels/DocInfo.h"

#include <filesystem>

namespace pellum {

KIT_DEFINE_CLASS(DocInfo, kit::Object, 0)

kit::Ref<DocInfo> DocInfo::newPathNameMenuWhere(const std::string& path, const std::string& name, kit::Menu* menu,
                                                int index) {
    auto info = kit::make<DocInfo>();
    info->path_ = path;
    info->tag_ = index;
    info->menu_ = menu;
    if (menu) info->menuCell_ = menu->addItem(name, "openEffect:", "", index);
    return info;
}

void DocInfo::removeSelf() {
    if (menu_ && menuCell_) menu_->removeItemAtIndex(menu_->indexOfItem(menuCell_));
    // The menu owned the item, so the pointer is dropped here; a second call then does nothing.
    menuCell_ = nullptr;
}

std::string DocInfo::title() const { return std::filesystem::path(path_).stem().string(); }

}  // namespace pellum
