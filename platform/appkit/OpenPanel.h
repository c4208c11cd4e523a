// Open panels: the user chooses one or more existing files (or folders) of the allowed
// types, starting in a folder; runModal answers OK or Cancel and the chosen paths.
// File panels run through a hook when one is set (tests never show a dialog).
#pragma once

#include <QFileDialog>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

class QWidget;

namespace kit {

enum PanelReturn : int { PanelCancelButton = 0, PanelOKButton = 1 };

// What a file panel asks. The answer is the chosen paths; none means Cancel.
struct FilePanelRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    std::string title;
    std::string directory;            // where the panel starts
    std::string fileName;             // the name proposed by a save panel
    std::vector<std::string> types;   // extensions without the dot; empty: any file
    bool allowsMultipleSelection = false;
    bool canChooseDirectories = false;
    // Folders with these extensions are chosen as one file (packages), never entered.
    std::vector<std::string> packageTypes;
    QWidget* accessoryView = nullptr;
};
using FilePanelHook = std::function<std::vector<std::string>(const FilePanelRequest&)>;
// Answers file panels without showing them; an empty hook shows them again.
void setFilePanelHook(FilePanelHook hook);
// Runs the request through the hook, or a QFileDialog; the chosen paths.
std::vector<std::string> runFilePanel(const FilePanelRequest& request);
// The Qt dialog of a request. A package is chosen as a file: Open on it, or entering it
// by a double click, chooses the package and accepts.
class PanelFileDialog : public QFileDialog {
public:
    explicit PanelFileDialog(const FilePanelRequest& request);
    // What was chosen when the dialog was accepted.
    const std::vector<std::string>& chosen() const { return chosen_; }
    void accept() override;

private:
    bool isPackage(const QString& path) const;
    void choosePackage(const QString& path);

    QStringList packageTypes_;
    std::vector<std::string> chosen_;
};

class OpenPanel : public Object {
    KIT_CLASS(OpenPanel)
public:
    static Ref<OpenPanel> openPanel() { return make<OpenPanel>(); }

    void setTitle(const std::string& title) { request_.title = title; }
    void setDirectory(const std::string& folder) { request_.directory = folder; }
    void setAllowedFileTypes(const std::vector<std::string>& types) { request_.types = types; }
    void setAllowsMultipleSelection(bool flag) { request_.allowsMultipleSelection = flag; }
    void setCanChooseDirectories(bool flag) { request_.canChooseDirectories = flag; }
    void setPackageTypes(const std::vector<std::string>& types) { request_.packageTypes = types; }
    // Shown below the file list; not owned.
    void setAccessoryView(QWidget* view) { request_.accessoryView = view; }
    const FilePanelRequest& request() const { return request_; }

    int runModal();
    int runModalForDirectoryFileTypes(const std::string& folder, const std::vector<std::string>& types) {
        setDirectory(folder);
        setAllowedFileTypes(types);
        return runModal();
    }
    // The chosen paths after OK; the first of them, or "".
    const std::vector<std::string>& filenames() const { return chosen_; }
    std::string filename() const { return chosen_.empty() ? std::string() : chosen_.front(); }

private:
    FilePanelRequest request_;
    std::vector<std::string> chosen_;
};

}  // namespace kit
