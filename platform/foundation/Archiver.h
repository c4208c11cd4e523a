// Typed object archives: value lists with type strings, objects by reference.
//
// Type codes: "c" int8_t, "C" uint8_t, "s" int16_t, "S" uint16_t, "i" int32_t,
// "I" uint32_t, "l" int32_t (a 32-bit long), "f" float, "d" double, "*" std::string,
// "@" object (const Object* or Ref<T> when writing, Ref<T>* when reading);
// "[Nt]" is a fixed array of N values of type t (a pointer to N values).
// Rectangles, points and sizes have calls of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

namespace kit {

using Bytes = std::vector<std::uint8_t>;

// A damaged, truncated or foreign archive, or a reader that asks for other types.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Archiver;
class Unarchiver;

// Implemented by every archivable class. Each class writes its own fields after
// its superclass's and reads them by the version stored for its class name.
class Coding {
public:
    virtual ~Coding() = default;
    virtual void encodeWithCoder(Archiver& coder) const = 0;
    virtual void initWithCoder(Unarchiver& coder) = 0;
};

class Archiver {
public:
    Archiver();
    ~Archiver();
    Archiver(const Archiver&) = delete;
    Archiver& operator=(const Archiver&) = delete;

    // The whole archive of one root object.
    static Bytes archivedDataWithRootObject(const Object* root);

    // Writes a root-level object; several may follow one another.
    void encodeRootObject(const Object* root) { encodeObject(root); }
    // The bytes written so far, header included.
    Bytes archiverData() const;

    template <class... A>
    void encode(std::string_view types, const A&... values) {
        beginValues(types, sizeof...(A));
        (putArg(values), ...);
        endValues();
    }

    void encodeObject(const Object* object);
    template <class T>
    void encodeObject(const Ref<T>& object) { encodeObject(static_cast<const Object*>(object.get())); }

    void encodeRect(const Rect& r);
    void encodePoint(const Point& p);
    void encodeSize(const Size& s);
    void encodeBytes(const void* data, std::size_t length);
    void encodeBytes(const Bytes& data) { encodeBytes(data.data(), data.size()); }

    // Writes objects of this class as if the class had that version (tests of old readers).
    void overrideVersion(std::string_view className, int version);
    int versionToWrite(const Class& c) const;

private:
    struct Impl;
    Impl* d;

    void beginValues(std::string_view types, std::size_t argc);
    void endValues();
    char nextCode(std::size_t& arrayCount);
    void putScalar(char code, const void* value);
    void putString(const std::string& s);
    void putObjectArg(const Object* o);
    [[noreturn]] void mismatch(const char* what);

    template <class T>
    void putArg(const T& v);
    template <class T>
    void putArg(T* const& v);
    void putArg(const char* const& v) { putArg(std::string(v ? v : "")); }
};

class Unarchiver {
public:
    explicit Unarchiver(const Bytes& data);
    Unarchiver(const std::uint8_t* data, std::size_t length);
    ~Unarchiver();
    Unarchiver(const Unarchiver&) = delete;
    Unarchiver& operator=(const Unarchiver&) = delete;

    // The first root object of an archive.
    static Ref<Object> unarchiveObjectWithData(const Bytes& data);

    bool atEnd() const;

    template <class... A>
    void decode(std::string_view types, A*... out) {
        beginValues(types, sizeof...(A));
        (getArg(out), ...);
        endValues();
    }

    Ref<Object> decodeObject();
    template <class T>
    Ref<T> decodeObjectOfClass() {
        Ref<Object> o = decodeObject();
        if (o && !o->isKindOfClass(T::classObject()))
            wrongClass(o->className(), T::classObject().name());
        return Ref<T>(static_cast<T*>(o.get()));
    }

    Rect decodeRect();
    Point decodePoint();
    Size decodeSize();
    Bytes decodeBytes();

    // The version stored for a class of this stream; -1 when the stream has no such class.
    int versionForClassName(std::string_view className) const;

    // Where reading stands, for messages.
    std::size_t position() const;
    [[noreturn]] void fail(const std::string& what) const;

private:
    struct Impl;
    Impl* d;

    void beginValues(std::string_view types, std::size_t argc);
    void endValues();
    char nextCode(std::size_t& arrayCount);
    void getScalar(char code, void* value);
    std::string getString();
    [[noreturn]] void mismatch(const char* what);
    [[noreturn]] void wrongClass(const std::string& got, const std::string& want) const;

    template <class T>
    void getArg(T* out);
    template <class T>
    void getArg(Ref<T>* out) {
        std::size_t n = 0;
        if (nextCode(n) != '@' || n) mismatch("an object");
        *out = decodeObjectOfClass<T>();
    }
};

// An archive round trip: a deep copy of the object graph.
Ref<Object> deepCopy(const Object* root);

// ---- value dispatch ----

namespace detail {
template <class T>
constexpr char codeFor() {
    if constexpr (std::is_same_v<T, std::int8_t> || std::is_same_v<T, char>) return 'c';
    else if constexpr (std::is_same_v<T, std::uint8_t>) return 'C';
    else if constexpr (std::is_same_v<T, std::int16_t>) return 's';
    else if constexpr (std::is_same_v<T, std::uint16_t>) return 'S';
    else if constexpr (std::is_same_v<T, std::int32_t>) return 'i';
    else if constexpr (std::is_same_v<T, std::uint32_t>) return 'I';
    else if constexpr (std::is_same_v<T, float>) return 'f';
    else if constexpr (std::is_same_v<T, double>) return 'd';
    else return 0;
}
inline bool codeAccepts(char code, char have) { return code == have || (code == 'l' && have == 'i'); }
}  // namespace detail

template <class T>
void Archiver::putArg(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) {
        putString(v);
    } else if constexpr (std::is_base_of_v<Object, T>) {
        putObjectArg(&v);
    } else if constexpr (requires { v.get(); static_cast<const Object*>(v.get()); }) {
        putObjectArg(v.get());
    } else {
        constexpr char have = detail::codeFor<T>();
        static_assert(have != 0, "no archive type code for this argument");
        std::size_t n = 0;
        char code = nextCode(n);
        if (n || !detail::codeAccepts(code, have)) mismatch("a scalar");
        putScalar(code, &v);
    }
}

// A pointer argument is either an object or the first of N array elements.
template <class T>
void Archiver::putArg(T* const& v) {
    if constexpr (std::is_base_of_v<Object, T>) {
        putObjectArg(v);
    } else {
        constexpr char have = detail::codeFor<std::remove_const_t<T>>();
        static_assert(have != 0, "no archive type code for this array");
        std::size_t n = 0;
        char code = nextCode(n);
        if (!n || !detail::codeAccepts(code, have)) mismatch("an array");
        for (std::size_t i = 0; i < n; ++i) putScalar(code, v + i);
    }
}

template <class T>
void Unarchiver::getArg(T* out) {
    if constexpr (std::is_same_v<T, std::string>) {
        std::size_t n = 0;
        if (nextCode(n) != '*' || n) mismatch("a string");
        *out = getString();
    } else if constexpr (std::is_array_v<T>) {
        using E = std::remove_extent_t<T>;
        constexpr char have = detail::codeFor<E>();
        static_assert(have != 0, "no archive type code for this array");
        std::size_t n = 0;
        char code = nextCode(n);
        if (n != std::extent_v<T> || !detail::codeAccepts(code, have)) mismatch("an array");
        for (std::size_t i = 0; i < n; ++i) getScalar(code, &(*out)[i]);
    } else {
        constexpr char have = detail::codeFor<T>();
        static_assert(have != 0, "no archive type code for this argument");
        std::size_t n = 0;
        char code = nextCode(n);
        if (n || !detail::codeAccepts(code, have)) mismatch("a scalar");
        getScalar(code, out);
    }
}

}  // namespace kit
