// PlugInPanel: what the principal class of a panel bundle ("Animator", "Pagewalk")
// answers. The application makes one instance of the class when the bundle is first
// asked for and keeps it for the process.
#pragma once

#include <string>

#include "platform/foundation/Object.h"

namespace kit {
class Class;
}

namespace pellum {

class DocumentTamberDesign;

class PlugInPanel {
public:
    virtual ~PlugInPanel();
    virtual void orderFront(kit::Object* sender) = 0;
    // The page browser shows the document's pages.
    virtual void updateForDocument(DocumentTamberDesign* document) { (void)document; }
};

// The folder the program's bundles are installed in: lib/pellum/Bundles beside bin/ of
// the running program (tests may point it elsewhere with the setter).
std::string bundlesFolder();
void setBundlesFolderForTesting(const std::string& folder);

// "<bundlesFolder>/<name>.bundle" when that folder exists; empty otherwise. The name
// must be a plain name.
std::string pathForInstalledBundle(const std::string& name);

// The shared instance of the bundle's principal class, made on first use. Null after
// the logs "Couldn't find ...", "Can't Load ..." and "Couldn't load ...", and a beep.
// Later calls answer the same instance without looking again; a failed load is tried
// again at the next call.
PlugInPanel* plugInPanelNamed(const std::string& name);

}  // namespace pellum
