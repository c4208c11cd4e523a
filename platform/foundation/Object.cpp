/*
 * Implements the class registry and the queries of Object that rest on it. Each Class enters
 * itself under its name when constructed and leaves when destroyed; isa() leads from an instance
 * to its Class, and the superclass links answer the kind tests.
 */
#include "platform/foundation/Object.h"

#include <map>
#include <mutex>

namespace kit {

namespace {
std::map<std::string, Class*, std::less<>>& registry() {
    // Built on first use, so classes registered by static initializers in any file find it ready.
    // It is complete before the first Class finishes constructing, and so outlives the static
    // class objects whose destructors use it.
    static std::map<std::string, Class*, std::less<>> r;
    return r;
}
}  // namespace

Object::~Object() = default;

Class& Object::classObject() {
    static Class c("Object", nullptr, 0, nullptr, false);
    return c;
}

Class* Object::isa() const { return &Object::classObject(); }

bool Object::isKindOfClass(const Class& c) const { return isa()->isSubclassOf(c); }
bool Object::isMemberOfClass(const Class& c) const { return isa() == &c; }
const std::string& Object::className() const { return isa()->name(); }
std::string Object::description() const { return "<" + className() + ">"; }

Class::Class(std::string name, Class* superclass, int version, Factory factory, bool archivable)
    : name_(std::move(name)), super_(superclass), version_(version), factory_(factory),
      archivable_(archivable) {
    // For a new name operator[] makes a null slot, so shadowed_ becomes null; otherwise it
    // remembers the class now hidden.
    Class*& slot = registry()[name_];
    shadowed_ = slot;
    slot = this;
}

Class::~Class() { unregisterClass(this); }

void Class::unregisterClass(Class* c) {
    auto& r = registry();
    auto it = r.find(c->name_);
    // Only the class now visible under the name changes the map, so the destructor does nothing
    // after an explicit unregistering.
    if (it == r.end() || it->second != c) return;
    if (c->shadowed_) it->second = c->shadowed_;
    else r.erase(it);
}

Class* Class::named(std::string_view name) {
    auto& r = registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

std::vector<Class*> Class::allClasses() {
    std::vector<Class*> out;
    for (auto& [n, c] : registry()) out.push_back(c);
    return out;
}

bool Class::isSubclassOf(const Class& other) const {
    // Starts with the class itself, which therefore counts as its own subclass.
    for (const Class* c = this; c; c = c->super_)
        if (c == &other) return true;
    return false;
}

Ref<Object> Class::create() const {
    if (!factory_) return nullptr;
    return Ref<Object>(factory_());
}

}  // namespace kit
