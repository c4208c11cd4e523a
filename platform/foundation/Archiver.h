// Typed object archives: value lists with type strings, objects by reference.
//
// Type codes: "c" int8_t, "C" uint8_t, "s" int16_t, "S" uint16_t, "i" int32_t,
// "I" uint32_t, "l" int32_t (a 32-bit long), "f" float, "d" double, "*" std::string,
// "@" object (const Object* or Ref<T> when writing, Ref<T>* when reading);
// "[Nt]" is a fixed array of N values of type t: a C array (T[N], or T(*)[N] when
// reading) or a pointer to the first of N values. Any integer may be written as any
// integer code when its value fits (else ArchiveError); an integer is read into any
// integer type that holds the code's whole range, bool from "c" or "C"; a float is
// written as "f" or "d", read back from "f"; a double takes "d" (and reads "f").
// Writing "*" also takes a string literal, a const char* or a std::string_view.
// Rectangles, points, sizes and byte blocks have calls of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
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
    // After initWithCoder of the object's own class: checks that need the whole object.
    virtual void finishDecoding(Unarchiver& coder) { (void)coder; }
};

namespace detail {
template <class T>
constexpr bool isNumber = std::is_integral_v<T> || std::is_same_v<T, float> || std::is_same_v<T, double>;

constexpr bool isIntegerCode(char code) {
    return code == 'c' || code == 'C' || code == 's' || code == 'S' || code == 'i' || code == 'I' || code == 'l';
}

// Whether T holds every value of S.
template <class T, class S>
constexpr bool holds() {
    return static_cast<long long>(std::numeric_limits<T>::min()) <= static_cast<long long>(std::numeric_limits<S>::min()) &&
           static_cast<unsigned long long>(std::numeric_limits<T>::max()) >=
               static_cast<unsigned long long>(std::numeric_limits<S>::max());
}

// A value of type T may be written as the code: any integer as any integer code (its
// value is checked against the code's range), a float as "f" or "d", a double as "d".
template <class T>
constexpr bool writableAs(char code) {
    if constexpr (std::is_integral_v<T>) return isIntegerCode(code);
    else if constexpr (std::is_same_v<T, float>) return code == 'f' || code == 'd';
    else if constexpr (std::is_same_v<T, double>) return code == 'd';
    else return false;
}

// A value of the code may be read into T when T holds all its values (bool takes a byte).
template <class T>
constexpr bool readableAs(char code) {
    if constexpr (std::is_same_v<T, bool>) {
        return code == 'c' || code == 'C';
    } else if constexpr (std::is_integral_v<T>) {
        switch (code) {
        case 'c': return holds<T, std::int8_t>();
        case 'C': return holds<T, std::uint8_t>();
        case 's': return holds<T, std::int16_t>();
        case 'S': return holds<T, std::uint16_t>();
        case 'i': case 'l': return holds<T, std::int32_t>();
        case 'I': return holds<T, std::uint32_t>();
        default: return false;
        }
    } else if constexpr (std::is_same_v<T, float>) {
        return code == 'f';
    } else if constexpr (std::is_same_v<T, double>) {
        return code == 'f' || code == 'd';
    } else {
        return false;
    }
}

// Whether the integer v fits the code's type.
template <class S, class T>
constexpr bool fits(T v) {
    if constexpr (std::is_signed_v<T>) {
        long long w = static_cast<long long>(v);
        return w >= static_cast<long long>(std::numeric_limits<S>::min()) &&
               (w < 0 || static_cast<unsigned long long>(w) <= static_cast<unsigned long long>(std::numeric_limits<S>::max()));
    } else {
        return static_cast<unsigned long long>(v) <= static_cast<unsigned long long>(std::numeric_limits<S>::max());
    }
}
}  // namespace detail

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
    void putString(std::string_view s);
    void putStringArg(std::string_view s);
    void putObjectArg(const Object* o);
    void writeObject(const Object* o);
    [[noreturn]] void mismatch(const char* what);
    [[noreturn]] void fail(const std::string& what) const;

    template <class T>
    void putNumber(char code, T v);
    template <class T>
    void putArg(const T& v);
    template <class T>
    void putArg(T* const& v);
};

class Unarchiver {
public:
    // The bytes are copied: the reader does not depend on the caller's buffer.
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
    Ref<T> decodeObjectOfClass() { return checkedClass<T>(decodeObject()); }

    Rect decodeRect();
    Point decodePoint();
    Size decodeSize();
    Bytes decodeBytes();

    // The version stored for a class of this stream; -1 when the stream has no such class.
    int versionForClassName(std::string_view className) const;

    // Fails unless count items of at least minBytesEach bytes fit in the data left:
    // readers call it with a stored count before they allocate for it.
    void checkCount(std::size_t count, std::size_t minBytesEach = 1) const;

    // Where reading stands, for messages.
    std::size_t position() const;
    [[noreturn]] void fail(const std::string& what) const;
    // Every object read so far, in order, those a failed read left half made included.
    const std::vector<Ref<Object>>& objectsRead() const;
    // A reader put a stored value right (a value out of range that it brought back into
    // range). The first one of a stream is told on stderr; all are counted.
    void noteMended(const std::string& what);
    int mendedCount() const;

private:
    struct Impl;
    Impl* d;

    void beginValues(std::string_view types, std::size_t argc);
    void endValues();
    char nextCode(std::size_t& arrayCount);
    void getScalar(char code, void* value);
    std::string getString();
    Ref<Object> readObject();
    [[noreturn]] void mismatch(const char* what);
    [[noreturn]] void wrongClass(const std::string& got, const std::string& want) const;

    template <class T>
    Ref<T> checkedClass(const Ref<Object>& o) const {
        if (o && !o->isKindOfClass(T::classObject()))
            wrongClass(o->className(), T::classObject().name());
        return Ref<T>(static_cast<T*>(o.get()));
    }
    template <class T>
    void getNumber(char code, T* out);
    template <class T>
    void getArg(T* out);
    template <class T>
    void getArg(Ref<T>* out) {
        std::size_t n = 0;
        if (nextCode(n) != '@' || n) mismatch("an object");
        *out = checkedClass<T>(readObject());
    }
};

// The bytes every archive starts with.
std::string_view archiveMagic();

// An archive round trip: a deep copy of the object graph.
Ref<Object> deepCopy(const Object* root);

// ---- value dispatch ----

template <class T>
void Archiver::putNumber(char code, T v) {
    auto put = [&](auto x) {
        using S = decltype(x);
        if constexpr (std::is_integral_v<T>) {
            if (!detail::fits<S>(v)) fail("value " + std::to_string(v) + " out of range for \"" + std::string(1, code) + "\"");
        }
        x = static_cast<S>(v);
        putScalar(code, &x);
    };
    switch (code) {
    case 'c': put(std::int8_t()); break;
    case 'C': put(std::uint8_t()); break;
    case 's': put(std::int16_t()); break;
    case 'S': put(std::uint16_t()); break;
    case 'i': case 'l': put(std::int32_t()); break;
    case 'I': put(std::uint32_t()); break;
    case 'f': put(float()); break;
    case 'd': put(double()); break;
    default: mismatch("a number");
    }
}

template <class T>
void Archiver::putArg(const T& v) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        putStringArg(v);
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        putObjectArg(nullptr);
    } else if constexpr (std::is_base_of_v<Object, T>) {
        putObjectArg(&v);
    } else if constexpr (requires { static_cast<const Object*>(v.get()); }) {
        putObjectArg(v.get());
    } else if constexpr (std::is_array_v<T>) {
        using E = std::remove_cv_t<std::remove_extent_t<T>>;
        static_assert(detail::isNumber<E>, "no archive type code for this array");
        std::size_t n = 0;
        char code = nextCode(n);
        if constexpr (std::is_same_v<E, char>) {
            if (code == '*' && !n) {
                std::string_view s(v, std::extent_v<T>);
                return putString(s.substr(0, s.find('\0')));
            }
        }
        if (n != std::extent_v<T> || !detail::writableAs<E>(code)) mismatch("an array");
        for (std::size_t i = 0; i < n; ++i) putNumber(code, v[i]);
    } else {
        static_assert(detail::isNumber<T>, "no archive type code for this argument");
        std::size_t n = 0;
        char code = nextCode(n);
        if (n || !detail::writableAs<T>(code)) mismatch("a number");
        putNumber(code, v);
    }
}

// A pointer argument is an object, a C string for "*", or the first of N array elements.
template <class T>
void Archiver::putArg(T* const& v) {
    using E = std::remove_cv_t<T>;
    if constexpr (std::is_base_of_v<Object, E>) {
        putObjectArg(v);
    } else {
        static_assert(detail::isNumber<E>, "no archive type code for this array");
        std::size_t n = 0;
        char code = nextCode(n);
        if constexpr (std::is_same_v<E, char>) {
            if (code == '*' && !n) return putString(v ? std::string_view(v) : std::string_view());
        }
        if (!n || !detail::writableAs<E>(code)) mismatch("an array");
        if (!v) mismatch("an array (a null pointer)");
        for (std::size_t i = 0; i < n; ++i) putNumber(code, v[i]);
    }
}

template <class T>
void Unarchiver::getNumber(char code, T* out) {
    switch (code) {
    case 'c': { std::int8_t x; getScalar(code, &x); *out = static_cast<T>(x); break; }
    case 'C': { std::uint8_t x; getScalar(code, &x); *out = static_cast<T>(x); break; }
    case 's': { std::int16_t x; getScalar(code, &x); *out = static_cast<T>(x); break; }
    case 'S': { std::uint16_t x; getScalar(code, &x); *out = static_cast<T>(x); break; }
    case 'i':
    case 'l': { std::int32_t x; getScalar(code, &x); *out = static_cast<T>(x); break; }
    case 'I': { std::uint32_t x; getScalar(code, &x); *out = static_cast<T>(x); break; }
    case 'f': { float x; getScalar(code, &x); *out = static_cast<T>(x); break; }
    case 'd': { double x; getScalar(code, &x); *out = static_cast<T>(x); break; }
    default: mismatch("a number");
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
        static_assert(detail::isNumber<E>, "no archive type code for this array");
        std::size_t n = 0;
        char code = nextCode(n);
        if (n != std::extent_v<T> || !detail::readableAs<E>(code)) mismatch("an array");
        for (std::size_t i = 0; i < n; ++i) getNumber(code, &(*out)[i]);
    } else {
        static_assert(detail::isNumber<T>, "no archive type code for this argument");
        std::size_t n = 0;
        char code = nextCode(n);
        if (!detail::readableAs<T>(code)) mismatch("a number");
        if (!n) getNumber(code, out);
        for (std::size_t i = 0; i < n; ++i) getNumber(code, out + i);
    }
}

}  // namespace kit
