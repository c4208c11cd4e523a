// DocInfo: one entry of a library menu: a file's path and the menu item made for it.
#pragma once

#include <string>

#include "platform/appkit/Menu.h"

namespace pellum {

class DocInfo : public kit::Object {
    KIT_CLASS(DocInfo)
public:
    // The entry, with a new item at the end of the menu titled with the name, sending
    // "openEffect:", tagged with the index. A blank entry (no menu) stands for a fixed item.
    static kit::Ref<DocInfo> newPathNameMenuWhere(const std::string& path, const std::string& name, kit::Menu* menu,
                                                  int index);
    // Removes the entry's item from wherever it stands in the menu now (tags go stale
    // after a removal).
    void removeSelf();

    const std::string& path() const { return path_; }
    // The file name without extension.
    std::string title() const;
    kit::Menu* menu() const { return menu_; }
    kit::MenuItem* menuCell() const { return menuCell_; }
    int tag() const { return tag_; }

private:
    std::string path_;
    kit::Menu* menu_ = nullptr;          // not owned
    kit::MenuItem* menuCell_ = nullptr;  // owned by the menu
    int tag_ = 0;
};

}  // namespace pellum
