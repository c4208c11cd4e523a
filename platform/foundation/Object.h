// Root object, owning references and the class registry.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

class Class;
class Object;

// Owning smart pointer over an intrusively counted Object.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) { if (p_) p_->retain(); }
    Ref(const Ref& o) : p_(o.p_) { if (p_) p_->retain(); }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    Ref(const Ref<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    template <class U>
    Ref(Ref<U>&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~Ref() { if (p_) p_->release(); }

    Ref& operator=(const Ref& o) { reset(o.p_); return *this; }
    Ref& operator=(Ref&& o) noexcept { if (this != &o) { T* old = p_; p_ = o.p_; o.p_ = nullptr; if (old) old->release(); } return *this; }
    Ref& operator=(T* p) { reset(p); return *this; }

    void reset(T* p = nullptr) { if (p) p->retain(); T* old = p_; p_ = p; if (old) old->release(); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const Ref& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

    // Takes over a pointer whose count already includes this reference.
    static Ref adopt(T* p) { Ref r; r.p_ = p; return r; }

private:
    template <class U>
    friend class Ref;
    T* p_ = nullptr;
};

// Makes a new object and answers the first reference to it.
template <class T, class... A>
Ref<T> make(A&&... a) { return Ref<T>(new T(std::forward<A>(a)...)); }

class Object {
public:
    Object() = default;
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    void retain() const { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release() const {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int retainCount() const { return refs_.load(std::memory_order_relaxed); }

    static Class& classObject();
    virtual Class* isa() const;
    bool isKindOfClass(const Class& c) const;
    bool isMemberOfClass(const Class& c) const;
    const std::string& className() const;

    // Equality as the class defines it; identity by default.
    virtual bool isEqual(const Object* other) const { return other == this; }
    virtual std::string description() const;

private:
    mutable std::atomic<int> refs_{0};
};

template <class T>
T* cast(Object* o) { return (o && o->isKindOfClass(T::classObject())) ? static_cast<T*>(o) : nullptr; }
template <class T, class U>
T* cast(const Ref<U>& o) { return cast<T>(static_cast<Object*>(o.get())); }

// One class of the registry: name, superclass, version and a factory.
class Class {
public:
    using Factory = Object* (*)();

    Class(std::string name, Class* superclass, int version, Factory factory, bool archivable);
    ~Class();  // leaves the registry
    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    static Class* named(std::string_view name);
    static std::vector<Class*> allClasses();
    // Takes the class out of the registry (a class it hid by its name comes back).
    static void unregisterClass(Class* c);

    const std::string& name() const { return name_; }
    Class* superclass() const { return super_; }
    int version() const { return version_; }
    void setVersion(int v) { version_ = v; }
    bool archivable() const { return archivable_; }
    bool isSubclassOf(const Class& other) const;
    bool canCreate() const { return factory_ != nullptr; }

    // A new instance (count 1 held by the answer); null when the class is abstract.
    Ref<Object> create() const;

private:
    std::string name_;
    Class* super_;
    int version_;
    Factory factory_;
    bool archivable_;
    Class* shadowed_ = nullptr;  // the class registered under the same name before
};

namespace detail {
template <class T>
Object* makeInstance() { return new T(); }
}  // namespace detail

}  // namespace kit

// In the class body: declares the class object and isa().
#define KIT_CLASS(Name)                        \
public:                                        \
    static ::kit::Class& classObject();        \
    ::kit::Class* isa() const override;        \
                                               \
private:

// Beside the class: defines and registers it. FACTORY is a factory or nullptr.
#define KIT_DEFINE_CLASS_WITH(Name, Super, Version, Factory, Archivable)                       \
    ::kit::Class& Name::classObject() {                                                         \
        static ::kit::Class c(#Name, &Super::classObject(), Version, Factory, Archivable);     \
        return c;                                                                               \
    }                                                                                           \
    ::kit::Class* Name::isa() const { return &Name::classObject(); }                            \
    namespace { [[maybe_unused]] const bool registered_##Name = (static_cast<void>(Name::classObject()), true); }

#define KIT_DEFINE_CLASS(Name, Super, Version) \
    KIT_DEFINE_CLASS_WITH(Name, Super, Version, &::kit::detail::makeInstance<Name>, false)
#define KIT_DEFINE_ARCHIVABLE_CLASS(Name, Super, Version) \
    KIT_DEFINE_CLASS_WITH(Name, Super, Version, &::kit::detail::makeInstance<Name>, true)
#define KIT_DEFINE_ABSTRACT_CLASS(Name, Super, Version) \
    KIT_DEFINE_CLASS_WITH(Name, Super, Version, nullptr, false)
