/*
 * Runs the save request through runFilePanel and turns the answer into one path with the required
 * extension.
 */
#include "platform/appkit/SavePanel.h"

namespace kit {

KIT_DEFINE_CLASS(SavePanel, Object, 0)

void SavePanel::setRequiredFileType(const std::string& type) {
    type_ = (!type.empty() && type.front() == '.') ? type.substr(1) : type;
    request_.types.clear();
    if (!type_.empty()) request_.types.push_back(type_);
}

int SavePanel::runModal() {
    // Cleared first, so filename() is empty after Cancel.
    chosen_.clear();
    std::vector<std::string> paths = runFilePanel(request_);
    if (paths.empty() || paths.front().empty()) return PanelCancelButton;
    std::string path = paths.front();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // With type "txt", "/a/notes" becomes "/a/notes.txt" and "/a/notes.txt" stays. Case counts:
    // "/a/notes.TXT" becomes "/a/notes.TXT.txt".
    const std::string suffix = "." + type_;
    if (!type_.empty() && (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0))
        path += suffix;
    chosen_ = path;
    return PanelOKButton;
}

}  // namespace kit
