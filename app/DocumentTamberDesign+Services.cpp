// A document offers its file to other programs' services.
#include <QUrl>
#include <algorithm>

#include "app/DocumentTamberDesign.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {
bool registered = false;
}

void DocumentTamberDesign::registerForServicesMenu() { registered = true; }
bool DocumentTamberDesign::registeredForServices() { return registered; }

// Accepts a request only when it sends file names and wants nothing back: a non-empty returnType
// gives null, and so does a document never saved, since there is no file to hand over.
DocumentTamberDesign* DocumentTamberDesign::validRequestorForSendTypeReturnType(const std::string& sendType,
                                                                                const std::string& returnType) {
    if (!haveSavedDocument_ || filename().empty()) return nullptr;
    if (sendType != kit::FilenamesPboardType || !returnType.empty()) return nullptr;
    return this;
}

bool DocumentTamberDesign::writeSelectionToPasteboardTypes(kit::Pasteboard* pasteboard,
                                                           const std::vector<std::string>& types) {
    // Checks again what validRequestorForSendTypeReturnType checked, because this can be called
    // without it; false leaves the pasteboard untouched.
    if (!pasteboard || !haveSavedDocument_ || filename().empty()) return false;
    if (std::find(types.begin(), types.end(), std::string(kit::FilenamesPboardType)) == types.end()) return false;
    const std::string path = filename();
    // isDirty() is tested first, so an unchanged document raises no alert. An answer other than
    // Save goes on with the file as it stands on disk.
    if (isDirty() &&
        kit::runAlert(kit::localized("tamberLib", "Service"),
                      kit::localized("tamberLib", "Do you wish to save this document before your request is serviced?"),
                      kit::localized("tamberLib", "Save"), kit::localized("tamberLib", "Don't Save")) == kit::AlertDefaultReturn)
        save(this);  // a failed save has told why; the file is offered all the same
    pasteboard->declareTypesOwner({kit::FilenamesPboardType}, nullptr);
    QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "\r\n";
    return pasteboard->setDataForType(kit::Bytes(uri.begin(), uri.end()), kit::FilenamesPboardType);
}

}  // namespace pellum
