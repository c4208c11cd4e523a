// Save panels: the user names a file in a folder; the required type's extension is
// added to a name that lacks it. runModal answers OK or Cancel.
#pragma once

#include "platform/appkit/OpenPanel.h"

namespace kit {

class SavePanel : public Object {
    KIT_CLASS(SavePanel)
public:
    static Ref<SavePanel> savePanel() { return make<SavePanel>(); }

    void setTitle(const std::string& title) { request_.title = title; }
    void setDirectory(const std::string& folder) { request_.directory = folder; }
    // The extension (without the dot) every chosen name ends with; "" for any.
    void setRequiredFileType(const std::string& type);
    const std::string& requiredFileType() const { return type_; }
    void setAccessoryView(QWidget* view) { request_.accessoryView = view; }
    const FilePanelRequest& request() const { return request_; }

    int runModal();
    int runModalForDirectoryFile(const std::string& folder, const std::string& name) {
        setDirectory(folder);
        request_.fileName = name;
        return runModal();
    }
    // The chosen path after OK, with the required extension.
    const std::string& filename() const { return chosen_; }

private:
    static FilePanelRequest saveRequest() {
        FilePanelRequest r;
        r.kind = FilePanelRequest::Save;
        return r;
    }
    FilePanelRequest request_ = saveRequest();
    std::string type_;
    std::string chosen_;
};

}  // namespace kit
