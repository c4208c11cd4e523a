// What graphics ask of the pattern library: selecting a named pattern as the current fill
// colour, and the two things a dropped pattern answers. The library (panels) registers
// its implementation at start-up; until then nothing is set.
#pragma once

#include <cstdio>
#include <exception>
#include <string>

#include "platform/foundation/Object.h"

namespace kit {
class Pasteboard;
}

namespace pellum {

// The pasteboard type of one dragged pattern, as archive data.
inline constexpr const char* NEW_PATTERN_DRAG_PBTYPE = "application/x-tamber-pattern";

// One pattern of the library, as a graphic that receives it sees it.
class PatternItem {
public:
    virtual ~PatternItem() = default;
    virtual std::string patternName() const = 0;
    virtual void setInitialized(bool flag) = 0;
};

class PatternServices {
public:
    virtual ~PatternServices() = default;

    // The registered library; null when none is registered.
    static PatternServices* shared() { return slot(); }
    // Registers the library (not owned); null unregisters it.
    static void setShared(PatternServices* services) { slot() = services; }

    // Looks the pattern up and makes it the current fill colour of the current context;
    // a name with no pattern sets nothing. May throw when the pattern is damaged.
    virtual void setPatternNamedImpl(const std::string& name) = 0;
    // The pattern the pasteboard holds under NEW_PATTERN_DRAG_PBTYPE; null when none or damaged.
    virtual kit::Ref<kit::Object> readPatternFromPasteboard(kit::Pasteboard& pasteboard) {
        (void)pasteboard;
        return nullptr;
    }

    // The class operation graphics call: a failure is caught and logged.
    static void setPatternNamed(const std::string& name) {
        PatternServices* s = shared();
        if (!s) return;
        try {
            s->setPatternNamedImpl(name);
        } catch (const std::exception&) {
            std::fprintf(stderr, "PATTERN: %s: could not set - it might be damaged.\n", name.c_str());
        }
    }

private:
    static PatternServices*& slot() {
        static PatternServices* s = nullptr;
        return s;
    }
};

}  // namespace pellum
