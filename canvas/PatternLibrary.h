// What the canvas asks of the pattern library when it archives pages and reads
// graphics-list data. The library (panels) registers its implementation at start-up;
// until then no pattern is known and patterns of read data are used as they stand.
#pragma once

#include <cstddef>
#include <string>

#include "platform/foundation/Object.h"

namespace pellum {

// The largest pattern file read; every reader of one takes only a regular file of this size.
constexpr std::size_t kMaxPatternFile = std::size_t(64) << 20;

class PatternLibrary {
public:
    virtual ~PatternLibrary() = default;
    // The registered library; null when none is registered.
    static PatternLibrary* shared() { return slot(); }
    // Registers the library (not owned); null unregisters it.
    static void setShared(PatternLibrary* library) { slot() = library; }

    // The library's pattern of that name; null when it has none.
    virtual kit::Ref<kit::Object> patternForName(const std::string& name) = 0;
    // Enters the pattern; false when a pattern of its name is already known.
    virtual bool addPattern(kit::Object* pattern) = 0;
    // The name of a pattern object ("" for anything else).
    virtual std::string nameOfPattern(const kit::Object* pattern) const = 0;
    // Sends the pattern's procedure to the current drawing context.
    virtual void initProcInServer(kit::Object* pattern) = 0;
    virtual void setInitialized(kit::Object* pattern, bool flag) = 0;
    // The pattern a drop applies: a new one joins the library first; null when refused.
    virtual kit::Object* checkPattern(kit::Object* pattern) { return pattern; }

    // Whether the object is a pattern (of the class "Pattern" or a subclass).
    static bool isPattern(const kit::Object* o) {
        const kit::Class* c = kit::Class::named("Pattern");
        return o && c && o->isKindOfClass(*c);
    }

private:
    static PatternLibrary*& slot() {
        static PatternLibrary* s = nullptr;
        return s;
    }
};

}  // namespace pellum
