// ToolManager: loads the tool plug-ins once per process and adds one button per plug-in
// to every tool strip. A plug-in is a "<Name>.bundle" folder in the installation's
// "lib/pellum/Tools" folder whose principal class is a graphic class; its button image
// is "<Name>.tiff" or "<Name>.png" among the bundle's resources.
#pragma once

#include <QPixmap>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"

namespace pellum {

class ToolMatrix;

class ToolManager : public kit::Object {
    KIT_CLASS(ToolManager)
public:
    // The single manager; the first call loads the plug-ins.
    static ToolManager& sharedInstance();
    // Whether the manager exists (the plug-ins were loaded).
    static bool exists();
    // "<program>/../lib/pellum/Tools" beside the running program.
    static std::string toolsFolder();
    // For tests only, before the first sharedInstance in the process: another folder.
    static void setToolsFolderForTesting(const std::string& folder);

    void loadClasses();
    void addToolsToToolbar(ToolMatrix* matrix);
    void stickMatrixInScrollview(ToolMatrix* matrix);

    const std::vector<kit::Class*>& classList() const { return classList_; }
    // The button image of a loaded class (named after it); a drawn placeholder when the
    // bundle brings none.
    QPixmap imageForClass(const kit::Class* cls) const;

    ToolManager();
    ~ToolManager() override;

private:
    std::vector<kit::Class*> classList_;
    std::vector<kit::Ref<kit::Bundle>> bundles_;  // parallel to classList_
};

}  // namespace pellum
