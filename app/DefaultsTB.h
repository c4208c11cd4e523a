// The preferences object: registers the generic defaults and answers typed reads.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"

namespace pellum {

// The default library folder: $XDG_DATA_HOME/Pellum, or ~/.local/share/Pellum when
// XDG_DATA_HOME is unset or not absolute, each missing level made (mode 0777 less the
// umask). Empty when the home folder is "/" or a level cannot be made.
std::string defaultLibraryDirectory();

class DefaultsTB : public kit::Object {
    KIT_CLASS(DefaultsTB)
public:
    // Appends the generic keys and their registered values, in registration order.
    static void loadDictionary(kit::UserDefaults::Table& dictionary);

    // The one preferences object of the process (a DefaultsPL); the first call
    // registers the defaults (DefaultsPL::initialize).
    static DefaultsTB* sharedInstance();
    static DefaultsTB* new_() { return sharedInstance(); }

    // Near the end of start-up: asks for an untitled document when "StartWithDoc" is
    // set, no file request came in and a maker is given.
    void finalInit(const std::function<void()>& newUntitledDocument);
    // A file is being opened at start-up: no untitled document is needed.
    void dontNeedOne();
    static bool normalStart();

    bool boolDefaultFor(std::string_view key) const;
    int intDefaultFor(std::string_view key) const;
    float floatDefaultFor(std::string_view key) const;
    std::string stringDefaultFor(std::string_view key) const;
    kit::Ref<kit::Color> colorDefaultFor(std::string_view key) const;

protected:
    DefaultsTB() = default;
};

}  // namespace pellum
