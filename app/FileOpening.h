// Opening files by kind, the New and template commands, the library folders and the
// paths of the command line: what the application object does with a file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/DocumentVellix.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/SavePanel.h"

namespace pellum {

class FileOpening {
public:
    // The document (or other object) that now shows the file; null when none does.
    static kit::Object* documentFromFile(const std::string& path);
    static bool applicationOpenFile(const std::string& path) { return documentFromFile(path) != nullptr; }
    static kit::Object* openFileName(const std::string& folder, const std::string& name) {
        return documentFromFile(folder.empty() ? name : folder + "/" + name);
    }
    // "pellum" appended when missing; null when nothing exists at the path.
    static DocumentVellix* openDocument(const std::string& path, bool activate);
    // An open document of that path comes forward; else it is read from the file.
    static DocumentVellix* openFile(const std::string& folder, const std::string& name, bool activate);
    // The front-most document; a new one when there is none.
    static DocumentVellix* topDocument();
    static DocumentVellix* newDocument();
    // A new, never saved document read from the file (templates, tutorials).
    static DocumentVellix* cloneFile(const std::string& path);
    static DocumentVellix* openDocFromFile(const std::string& path) { return cloneFile(path); }
    // Every existing file or folder of the launch arguments, in order, except those whose
    // last component is "Pellum" (the program itself).
    static void openCommandLineFiles(const std::vector<std::string>& arguments);
    // The files the launch arguments name (all but the program's own path and options),
    // made absolute against the folder the program started in.
    static std::vector<std::string> commandLineFiles(const std::vector<std::string>& arguments);
    // Whether some launch argument names a file that exists.
    static bool commandLineNamesAFile(const std::vector<std::string>& arguments);

    // The five library menus of the main menu's "Libraries": shipped art, tutorials,
    // manual, the user's art and the group's art; each progress title goes to step.
    static void buildEffectsLists(const std::function<void(const char* title)>& step);
    // The library of that menu title ("Art", "Tutorials", "Manual", "User Art", "Group
    // Art"); null when it was not built.
    static class Effects* library(const std::string& title);
    static const std::string& imageDirectory();
    static const std::string& localDirectory();
    static std::string templateDirectory(bool local);
    // The Open command: the Open panel (several files of the document and image types),
    // starting in "DefaultSavePath" the first time, then in the current document's folder;
    // each chosen file is opened in order.
    static void open(kit::Object* sender = nullptr);
    static kit::OpenPanel* openPanel();
    // New From Template: the template panel starts in the folder its accessory chooses;
    // a chosen template opens as a new, never saved document, the accessory's New
    // Document button gives a plain new document; null when cancelled.
    static DocumentVellix* newOrTemplate(kit::Object* sender = nullptr);
    static kit::OpenPanel* templatePanel();
    // The template panel is to give a plain new document.
    static void noFileSelected();
    // The Save As panel: title "Save", required type "pellum".
    static kit::SavePanel* saveAsPanel();
    // Registers the application's "open:" and "saveAs:" (the latter for the current
    // document); called at start-up.
    static void installActions();
    // The Open panel's next run counts as its first again (tests).
    static void resetOpenPanel();
    // The documents opened so far, kept alive with their windows.
    static std::vector<kit::Ref<DocumentVellix>>& openedDocuments();
};

}  // namespace pellum
