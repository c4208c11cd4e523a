/*
 * Turns a graph of objects into a compact byte archive and rebuilds the graph from it. The writer
 * appends to one growing buffer and the reader moves one position through its own copy of the
 * data; both number type strings, classes and objects in order of first appearance, so a repeat
 * costs only a small number. Values travel in lists: beginValues opens a frame holding the parsed
 * type string, nextCode takes one code per value, and endValues checks that none is left. Objects
 * nest by calling back into their own coding methods, which must read items in the order they were
 * written. Failures are thrown as ArchiveError.
 */
#include "platform/foundation/Archiver.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <unordered_map>

// Byte layout (all numbers little-endian):
//   header      "PLMA", u32 format version
//   item        'V' typeRef values...      a value list
//               'R' 4 floats | 'P' 2 floats | 'Z' 2 floats
//               'B' varint length, bytes
//   typeRef     varint: 0 = new (varint length, text), k = k-th type string seen
//   object      varint: 0 = nil, 1 = new object, k >= 2 = object number k-2;
//               a new object is classRef, its own items, then 'E'
//   classRef    varint: 0 = none (end of a superclass chain), 1 = new class
//               (varint length, name, i32 version, superclass classRef),
//               k >= 2 = class number k-2
//   values      c C 1 byte, s S 2, i I l f 4, d 8, * varint length + bytes

namespace kit {

namespace {

constexpr std::uint8_t kMagic[4] = {'P', 'L', 'M', 'A'};
constexpr std::uint32_t kFormatVersion = 1;
// Four magic bytes plus the four bytes of the format version; the first item starts here.
constexpr std::size_t kHeaderSize = 8;
constexpr int kMaxDepth = 2000;  // well inside an 8 MB stack, also with sanitizers
// Checked by both sides, so the writer refuses a type string that the reader would not accept.
constexpr std::size_t kMaxTypeLength = 4096;
constexpr std::size_t kMaxClassNameLength = 256;
// Bounds one array code, and also keeps the digit loop in parseTypes from overflowing.
constexpr std::uint32_t kMaxArrayCount = 1u << 24;

// The byte in front of an item. A reader that asks for another kind of item than was written fails
// on this byte instead of misreading what follows.
enum : std::uint8_t {
    TagValues = 'V',
    TagRect = 'R',
    TagPoint = 'P',
    TagSize = 'Z',
    TagBytes = 'B',
    TagEnd = 'E',
};

// One parsed element of a type string. "[12f]" becomes {'f', 12} and takes one value slot, not
// twelve.
struct Code {
    char c;
    std::uint32_t n;  // element count of an array, 0 for a single value
};

bool isScalarCode(char c) {
    switch (c) {
    case 'c': case 'C': case 's': case 'S': case 'i': case 'I': case 'l': case 'f': case 'd':
        return true;
    default:
        return false;
    }
}

// Parses a type string into codes; false when it is malformed.
bool parseTypes(std::string_view t, std::vector<Code>& out) {
    // An empty string is well formed and gives no codes. On failure the list may hold the codes
    // parsed so far, so callers use it only when the result is true.
    out.clear();
    for (std::size_t i = 0; i < t.size(); ++i) {
        char ch = t[i];
        if (isScalarCode(ch) || ch == '*' || ch == '@') {
            out.push_back({ch, 0});
        } else if (ch == '[') {
            std::uint64_t n = 0;
            std::size_t digits = 0;
            // The loop steps past '[' first and stops on the first character that is not a digit,
            // which must be the element code. For "[12f]", n goes 1, 12 and the loop stops on 'f'.
            while (++i < t.size() && t[i] >= '0' && t[i] <= '9') {
                n = n * 10 + static_cast<unsigned>(t[i] - '0');
                // Tested after each digit, so a long run of digits is refused well before n could
                // wrap.
                if (n > kMaxArrayCount) return false;
                ++digits;
            }
            // Arrays hold scalars only: "[3@]" and "[3*]" are malformed, as are "[f]" without a
            // count and "[0f]".
            if (!digits || n == 0 || i >= t.size() || !isScalarCode(t[i])) return false;
            char code = t[i];
            if (++i >= t.size() || t[i] != ']') return false;
            out.push_back({code, static_cast<std::uint32_t>(n)});
        } else {
            return false;
        }
    }
    return true;
}

// "l" and "i" are the same 32-bit value in this format.
bool sameTypes(std::string_view a, std::string_view b) {
    // The substitution is one character for one, so equal strings have equal lengths: "[4l]"
    // matches "[4i]", while "i" and "ii" differ.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] == 'l' ? 'i' : a[i];
        char y = b[i] == 'l' ? 'i' : b[i];
        if (x != y) return false;
    }
    return true;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

const char* tagName(std::uint8_t tag) {
    switch (tag) {
    case TagValues: return "a value list";
    case TagRect: return "a rectangle";
    case TagPoint: return "a point";
    case TagSize: return "a size";
    case TagBytes: return "a byte block";
    case TagEnd: return "the end of an object";
    default: return "an unknown item";
    }
}

// A type string the writer has already put out. The id counts from 0 in order of first use and is
// written as id + 1, because 0 announces a new string.
struct TypeEntry {
    std::uint32_t id;
    std::vector<Code> codes;
};

// An open value list: its type string, its codes and the index of the next code to use. The
// pointers lead into map entries, which keep their addresses when the map grows. Frames stack up
// because an '@' value can open further lists before its own list ends.
struct Frame {
    const std::string* types;
    const std::vector<Code>* codes;
    std::size_t next;
};

}  // namespace

// ---- writing ----

struct Archiver::Impl {
    // The header is the first thing in here, and bytes are only appended.
    Bytes out;
    std::unordered_map<const Object*, std::uint32_t> objectIds;
    std::vector<Ref<Object>> kept;  // keeps addresses unique while writing
    std::unordered_map<const Class*, std::uint32_t> classIds;
    std::unordered_map<std::string, TypeEntry> types;
    // The transparent comparison lets a string_view or a plain string be looked up without a
    // conversion to the key type.
    std::map<std::string, int, std::less<>> overrides;
    std::vector<Frame> frames;
    int depth = 0;

    void u8(std::uint8_t v) { out.push_back(v); }
    // Multi-byte numbers are split by shifting, so the archive has the same bytes whatever the
    // byte order of the machine.
    void u16(std::uint16_t v) { u8(static_cast<std::uint8_t>(v)); u8(static_cast<std::uint8_t>(v >> 8)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Seven bits per byte, lowest first, with the top bit set on all but the last byte. 300 gives
    // AC 02: the low seven bits are 2C, plus 80, then 300 >> 7 = 2. Values below 128 take one
    // byte.
    void varint(std::uint32_t v) {
        while (v >= 0x80) {
            u8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<std::uint8_t>(v));
    }
    void raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    // Stores the bit pattern, not a rounded text form, so a float comes back exactly; 1.0 is
    // written as 00 00 80 3F.
    void f32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void text(std::string_view s) {
        varint(static_cast<std::uint32_t>(s.size()));
        raw(s.data(), s.size());
    }
};

Archiver::Archiver() : d(new Impl) {
    d->raw(kMagic, 4);
    d->u32(kFormatVersion);
}

Archiver::~Archiver() { delete d; }

Bytes Archiver::archivedDataWithRootObject(const Object* root) {
    Archiver a;
    a.encodeRootObject(root);
    return a.archiverData();
}

// A copy of the bytes so far; before anything is encoded it is just the header.
Bytes Archiver::archiverData() const { return d->out; }

void Archiver::fail(const std::string& what) const {
    throw ArchiveError("Archive error while writing: " + what);
}

// nextCode has already stepped past the code when the functions here call this, so values count
// from 1: asking for an object at the second place of "i*" reports value 2.
void Archiver::mismatch(const char* what) {
    std::string types = d->frames.empty() ? std::string() : *d->frames.back().types;
    std::size_t at = d->frames.empty() ? 0 : d->frames.back().next;
    fail("type string " + quoted(types) + " does not fit value " + std::to_string(at) + ", " + what);
}

void Archiver::beginValues(std::string_view types, std::size_t argc) {
    std::string key(types);
    auto it = d->types.find(key);
    // The lookup uses the exact text, so "i" and "l" get separate entries here even though the
    // reader treats them as equal.
    bool fresh = it == d->types.end();
    if (fresh) {
        if (types.size() > kMaxTypeLength) fail("type string too long");
        // The id is the table size before the insertion: the first string gets 0, the next 1.
        TypeEntry e{static_cast<std::uint32_t>(d->types.size()), {}};
        if (!parseTypes(types, e.codes)) fail("bad type string " + quoted(types));
        it = d->types.emplace(std::move(key), std::move(e)).first;
    }
    if (it->second.codes.size() != argc)
        fail("type string " + quoted(types) + " has " + std::to_string(it->second.codes.size()) +
             " codes for " + std::to_string(argc) + " values");
    d->u8(TagValues);
    if (fresh) {
        d->varint(0);
        d->text(types);
    } else {
        d->varint(it->second.id + 1);
    }
    d->frames.push_back({&it->first, &it->second.codes, 0});
}

// Needs an open frame. Closing a list early would leave the reader looking for values that were
// never written, so a remainder is an error.
void Archiver::endValues() {
    Frame& f = d->frames.back();
    if (f.next != f.codes->size()) fail("fewer values than the type string " + quoted(*f.types));
    d->frames.pop_back();
}

// Hands out the code and count by value. No reference into the frame stack is kept, since writing
// an object can push frames and move the stack's storage.
char Archiver::nextCode(std::size_t& arrayCount) {
    if (d->frames.empty()) fail("a value outside a value list");
    Frame& f = d->frames.back();
    if (f.next >= f.codes->size()) fail("more values than the type string " + quoted(*f.types));
    const Code& c = (*f.codes)[f.next++];
    arrayCount = c.n;
    return c.c;
}

// The value must point to as many bytes as the code stands for; 'l' takes exactly 4, whatever the
// size of long on the platform. memcpy makes no demand on alignment.
void Archiver::putScalar(char code, const void* value) {
    switch (code) {
    case 'c': case 'C': d->raw(value, 1); break;
    case 's': case 'S': { std::uint16_t v; std::memcpy(&v, value, 2); d->u16(v); break; }
    case 'i': case 'I': case 'l': case 'f': { std::uint32_t v; std::memcpy(&v, value, 4); d->u32(v); break; }
    case 'd': { std::uint64_t v; std::memcpy(&v, value, 8); d->u64(v); break; }
    default: mismatch("a number");
    }
}

void Archiver::putString(std::string_view s) {
    // The length goes out as a 32-bit number, so a longer string would lose the top of its length.
    if (s.size() > 0xFFFFFFFFu) fail("string too long");
    d->text(s);
}

void Archiver::putStringArg(std::string_view s) {
    std::size_t n = 0;
    // A nonzero count means the code belongs to an array, which a single string cannot fill.
    if (nextCode(n) != '*' || n) mismatch("a string");
    putString(s);
}

void Archiver::putObjectArg(const Object* o) {
    std::size_t n = 0;
    if (nextCode(n) != '@' || n) mismatch("an object");
    writeObject(o);
}

void Archiver::writeObject(const Object* o) {
    if (!o) {
        d->varint(0);
        return;
    }
    auto it = d->objectIds.find(o);
    if (it != d->objectIds.end()) {
        // The first two numbers are taken by nil and new object, so object 0 is written as 2. If A
        // holds B and B points back to A, B's field is just the byte 02.
        d->varint(it->second + 2);
        return;
    }
    const Class* cls = o->isa();
    const Coding* coding = dynamic_cast<const Coding*>(o);
    // Checked before the new-object marker is written. The class must be registered as archivable
    // and the object must also offer the Coding interface.
    if (!cls->archivable() || !coding) fail("class " + quoted(cls->name()) + " is not archivable");
    if (d->depth >= kMaxDepth) fail("objects nested deeper than " + std::to_string(kMaxDepth));

    d->varint(1);
    // The class and its superclass chain, each class once per archive.
    for (const Class* c = cls;; c = c->superclass()) {
        if (!c) {
            d->varint(0);
            break;
        }
        auto ci = d->classIds.find(c);
        // A class already in the table went out with its superclasses, so the chain can stop at
        // the reference.
        if (ci != d->classIds.end()) {
            d->varint(ci->second + 2);
            break;
        }
        // Numbered from the object's class upwards: a new subclass gets the lower number and its
        // new superclass the next. The reader adds them to its list in the same order.
        d->classIds.emplace(c, static_cast<std::uint32_t>(d->classIds.size()));
        d->varint(1);
        d->text(c->name());
        d->u32(static_cast<std::uint32_t>(versionToWrite(*c)));
    }
    // Known before its fields are written, so cycles end in a reference.
    d->objectIds.emplace(o, static_cast<std::uint32_t>(d->objectIds.size()));
    // Holds a reference until the archiver goes away. If encodeWithCoder passes a temporary object
    // that is then freed, a later object could get the same address and be written as a reference
    // to the first.
    d->kept.emplace_back(const_cast<Object*>(o));

    std::size_t frames = d->frames.size();
    ++d->depth;
    try {
        coding->encodeWithCoder(*this);
    } catch (...) {
        // Brings the nesting depth and the open lists back to where this object began, for a
        // caller that catches the error.
        --d->depth;
        d->frames.resize(frames);
        throw;
    }
    --d->depth;
    // A list left open would make the next values count against the wrong type string.
    if (d->frames.size() != frames) fail("class " + quoted(cls->name()) + " left a value list open");
    d->u8(TagEnd);
}

// Even a lone object goes through a type string, the one code "@"; decodeObject asks for the same.
void Archiver::encodeObject(const Object* object) {
    encode("@", object);
}

// A tagged item of its own, outside any type string: one tag byte and 16 bytes of floats.
// decodeRect reads the four in this order.
void Archiver::encodeRect(const Rect& r) {
    d->u8(TagRect);
    d->f32(r.origin.x);
    d->f32(r.origin.y);
    d->f32(r.size.width);
    d->f32(r.size.height);
}

void Archiver::encodePoint(const Point& p) {
    d->u8(TagPoint);
    d->f32(p.x);
    d->f32(p.y);
}

void Archiver::encodeSize(const Size& s) {
    d->u8(TagSize);
    d->f32(s.width);
    d->f32(s.height);
}

void Archiver::encodeBytes(const void* data, std::size_t length) {
    if (length > 0xFFFFFFFFu) fail("byte block too long");
    d->u8(TagBytes);
    d->varint(static_cast<std::uint32_t>(length));
    if (length) d->raw(data, length);
}

// Must be called before the first object of the class, or of a subclass, is written, since the
// version goes out once with the class name. It changes only the recorded number, not what
// encodeWithCoder writes.
void Archiver::overrideVersion(std::string_view className, int version) {
    d->overrides[std::string(className)] = version;
}

int Archiver::versionToWrite(const Class& c) const {
    auto it = d->overrides.find(c.name());
    return it == d->overrides.end() ? c.version() : it->second;
}

// ---- reading ----

namespace {
// A class as the archive names it, tied to the program's class only when an object of it is first
// created.
struct ClassEntry {
    std::string name;
    int version;
    Class* cls = nullptr;
    bool resolved = false;
};
}  // namespace

struct Unarchiver::Impl {
    Bytes data;
    std::size_t pos = 0;
    // Indexed by order of appearance. A deque keeps references to its elements valid when more are
    // added at the end.
    std::deque<std::string> typeStrings;
    std::unordered_map<std::string, std::vector<Code>> parsed;
    // readObject holds a reference to an entry while nested objects add new classes, which a
    // vector could move; the deque leaves it in place.
    std::deque<ClassEntry> classes;
    std::map<std::string, int, std::less<>> versions;
    // Indexed by object number, including objects whose fields are still being read.
    std::vector<Ref<Object>> objects;
    std::vector<Frame> frames;
    std::vector<const std::string*> reading;  // class names of the objects being read
    int depth = 0;
    int mended = 0;

    // Does not wrap, because the position moves forward only after the bytes are known to be
    // there.
    std::size_t left() const { return data.size() - pos; }
};

Unarchiver::Unarchiver(const Bytes& data) : Unarchiver(data.data(), data.size()) {}

Unarchiver::Unarchiver(const std::uint8_t* data, std::size_t length) : d(new Impl) {
    if (length) d->data.assign(data, data + length);
    try {
        // The length comes first because the magic and version checks read eight bytes without
        // further tests.
        if (length < kHeaderSize) fail("truncated data: no archive header");
        if (std::memcmp(d->data.data(), kMagic, 4) != 0) fail("not an archive (bad magic)");
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(d->data[4 + i]) << (8 * i);
        if (v != kFormatVersion) fail("unsupported archive format version " + std::to_string(v));
        d->pos = kHeaderSize;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the state is
        // released here. The throw in fail comes first and still needs it for the position.
        delete d;
        throw;
    }
}

Unarchiver::~Unarchiver() { delete d; }

Ref<Object> Unarchiver::unarchiveObjectWithData(const Bytes& data) {
    Unarchiver u(data);
    return u.decodeObject();
}

bool Unarchiver::atEnd() const { return d->pos >= d->data.size(); }

std::size_t Unarchiver::position() const { return d->pos; }

// Names the innermost object being read. Several callers set the position back first, so that the
// message points at the start of the bad item.
void Unarchiver::fail(const std::string& what) const {
    std::string where = "Archive error at byte " + std::to_string(d->pos);
    if (!d->reading.empty()) where += " (in " + *d->reading.back() + ")";
    throw ArchiveError(where + ": " + what);
}

// For use before allocating room for a count taken from the archive. Dividing avoids the overflow
// of count * size: with 10 bytes left and 4 bytes each, 2 passes and 3 fails.
void Unarchiver::checkCount(std::size_t count, std::size_t minBytesEach) const {
    if (minBytesEach == 0) minBytesEach = 1;
    if (count > d->left() / minBytesEach)
        fail("count " + std::to_string(count) + " larger than the data left (" + std::to_string(d->left()) +
             " bytes)");
}

namespace {
// Small readers over Impl; every read is bounds-checked through need().
struct Reader {
    // References, so a reader has no position of its own: moving pos moves the unarchiver, and
    // code may mix reader calls with direct changes to d->pos.
    Unarchiver& u;
    std::vector<std::uint8_t>& data;
    std::size_t& pos;

    void need(std::size_t n) const {
        // Compares with what is left rather than adding n to pos, which could wrap for a huge n.
        if (data.size() - pos < n)
            u.fail("truncated data (needs " + std::to_string(n) + " bytes, " + std::to_string(data.size() - pos) +
                   " left)");
    }
    std::uint8_t u8() {
        need(1);
        return data[pos++];
    }
    std::uint32_t u32() {
        need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data[pos + i]) << (8 * i);
        pos += 4;
        return v;
    }
    std::uint64_t u64() {
        need(8);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(data[pos + i]) << (8 * i);
        pos += 8;
        return v;
    }
    float f32() {
        std::uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    std::uint32_t varint() {
        std::uint64_t v = 0;
        // At most five bytes, shifts 0 to 28. Five bytes can carry 35 bits, hence the 64-bit sum
        // and the range test: FF FF FF FF 0F is the largest accepted value, and a last byte of 1F
        // fails.
        for (int shift = 0; shift < 35; shift += 7) {
            std::uint8_t b = u8();
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                if (v > 0xFFFFFFFFu) break;
                return static_cast<std::uint32_t>(v);
            }
        }
        u.fail("bad variable-length number");
    }
    std::string text(std::size_t maxLength, const char* what) {
        std::uint32_t n = varint();
        if (n > maxLength) u.fail(std::string(what) + " too long (" + std::to_string(n) + " bytes)");
        // Comes before the string is built, so a false length cannot cause a large allocation.
        need(n);
        std::string s(reinterpret_cast<const char*>(data.data() + pos), n);
        pos += n;
        return s;
    }
    void expect(std::uint8_t tag, const char* what) {
        need(1);
        std::uint8_t t = data[pos];
        // The position stays on the tag when it does not match, so the error gives the byte where
        // the unexpected item begins.
        if (t != tag) u.fail(std::string("expected ") + what + ", found " + tagName(t));
        ++pos;
    }
};
}  // namespace

#define KIT_READER Reader r{*this, d->data, d->pos}

void Unarchiver::mismatch(const char* what) {
    std::string types = d->frames.empty() ? std::string() : *d->frames.back().types;
    std::size_t at = d->frames.empty() ? 0 : d->frames.back().next;
    fail("type string " + quoted(types) + " does not fit value " + std::to_string(at) + " the reader asks for, " +
         what);
}

void Unarchiver::wrongClass(const std::string& got, const std::string& want) const {
    fail("object of class " + quoted(got) + " where " + quoted(want) + " is expected");
}

void Unarchiver::beginValues(std::string_view types, std::size_t argc) {
    KIT_READER;
    r.expect(TagValues, "a value list");
    std::uint32_t ref = r.varint();
    const std::string* stored;
    if (ref == 0) {
        // Added in the order the writer numbered them, which is what makes later references find
        // the right string.
        d->typeStrings.push_back(r.text(kMaxTypeLength, "type string"));
        stored = &d->typeStrings.back();
    } else {
        if (ref > d->typeStrings.size()) fail("bad type string reference " + std::to_string(ref));
        stored = &d->typeStrings[ref - 1];
    }
    if (!sameTypes(*stored, types))
        fail("type mismatch: the archive has " + quoted(*stored) + ", the reader asks for " + quoted(types));
    auto it = d->parsed.find(*stored);
    if (it == d->parsed.end()) {
        std::vector<Code> codes;
        // Parses the caller's string, which at this point equals the stored one except perhaps for
        // 'i' against 'l'; both are read as the same four bytes.
        if (!parseTypes(types, codes)) fail("bad type string " + quoted(types));
        it = d->parsed.emplace(*stored, std::move(codes)).first;
    }
    if (it->second.size() != argc)
        fail("type string " + quoted(types) + " has " + std::to_string(it->second.size()) + " codes for " +
             std::to_string(argc) + " values");
    // The frame names the table's copy: typeStrings may grow, parsed keys stay put.
    d->frames.push_back({&it->first, &it->second, 0});
}

void Unarchiver::endValues() {
    Frame& f = d->frames.back();
    if (f.next != f.codes->size()) fail("fewer values than the type string " + quoted(*f.types));
    d->frames.pop_back();
}

char Unarchiver::nextCode(std::size_t& arrayCount) {
    if (d->frames.empty()) fail("a value outside a value list");
    Frame& f = d->frames.back();
    if (f.next >= f.codes->size()) fail("more values than the type string " + quoted(*f.types));
    const Code& c = (*f.codes)[f.next++];
    arrayCount = c.n;
    return c.c;
}

void Unarchiver::getScalar(char code, void* value) {
    KIT_READER;
    switch (code) {
    case 'c': case 'C': { std::uint8_t v = r.u8(); std::memcpy(value, &v, 1); break; }
    case 's': case 'S': {
        r.need(2);
        // Low byte first: 34 12 gives 0x1234.
        std::uint16_t v = static_cast<std::uint16_t>(d->data[d->pos] | (d->data[d->pos + 1] << 8));
        d->pos += 2;
        std::memcpy(value, &v, 2);
        break;
    }
    case 'i': case 'I': case 'l': case 'f': { std::uint32_t v = r.u32(); std::memcpy(value, &v, 4); break; }
    case 'd': { std::uint64_t v = r.u64(); std::memcpy(value, &v, 8); break; }
    default: mismatch("a number");
    }
}

std::string Unarchiver::getString() {
    KIT_READER;
    return r.text(0xFFFFFFFFu, "string");
}

Ref<Object> Unarchiver::readObject() {
    KIT_READER;
    // Kept so that errors about the object as a whole can point at its beginning.
    std::size_t start = d->pos;
    std::uint32_t ref = r.varint();
    if (ref == 0) return nullptr;
    if (ref >= 2) {
        std::size_t index = ref - 2;
        if (index >= d->objects.size()) {
            d->pos = start;
            fail("bad object reference " + std::to_string(index) + " (" + std::to_string(d->objects.size()) +
                 " objects read)");
        }
        // May be an object whose initWithCoder is still running, when the graph has a cycle. The
        // caller can keep the reference but cannot count on its fields yet.
        return d->objects[index];
    }

    // A new object: its class, then the class's new superclasses in a chain.
    std::size_t classIndex = 0;
    bool first = true;
    for (;;) {
        std::size_t at = d->pos;
        std::uint32_t cref = r.varint();
        if (cref == 0) {
            if (first) fail("object without a class");
            break;
        }
        if (cref >= 2) {
            if (cref - 2 >= d->classes.size()) {
                d->pos = at;
                fail("bad class reference " + std::to_string(cref - 2));
            }
            // Only the first link of the chain is the object's class. When a new class came before
            // this reference, the reference is just its superclass and classIndex stays.
            if (first) classIndex = cref - 2;
            break;
        }
        std::string name = r.text(kMaxClassNameLength, "class name");
        if (name.empty()) fail("empty class name");
        int version = static_cast<std::int32_t>(r.u32());
        // The writer defines a class once per archive and refers to it by number afterwards, so a
        // repeated name means damaged data.
        if (d->versions.count(name)) {
            d->pos = at;
            fail("class " + quoted(name) + " defined twice");
        }
        d->versions.emplace(name, version);
        if (first) classIndex = d->classes.size();
        d->classes.push_back({std::move(name), version});
        first = false;
    }

    ClassEntry& entry = d->classes[classIndex];
    if (!entry.resolved) {
        // Done only for the class of an object. Superclasses in the chain give their name and
        // version but need not exist in the program.
        entry.cls = Class::named(entry.name);
        if (!entry.cls) {
            d->pos = start;
            fail("unknown class " + quoted(entry.name));
        }
        if (!entry.cls->archivable()) {
            d->pos = start;
            fail("class " + quoted(entry.name) + " is not archivable");
        }
        if (!entry.cls->canCreate()) {
            d->pos = start;
            fail("class " + quoted(entry.name) + " cannot be instantiated");
        }
        // Later objects of the class skip the lookup and the three checks.
        entry.resolved = true;
    }
    if (d->depth >= kMaxDepth) fail("objects nested deeper than " + std::to_string(kMaxDepth));

    Ref<Object> object = entry.cls->create();
    Coding* coding = dynamic_cast<Coding*>(object.get());
    if (!coding) fail("class " + quoted(entry.name) + " is not archivable");
    // Known before its fields are read, so references back to it (cycles) resolve.
    d->objects.push_back(object);

    std::size_t frames = d->frames.size();
    d->reading.push_back(&entry.name);
    ++d->depth;
    try {
        // The object reads its own items, possibly nested objects, and must stop exactly at the
        // end tag. finishDecoding runs only after that tag is confirmed.
        coding->initWithCoder(*this);
        r.expect(TagEnd, "the end of the object (the reader read less than was written)");
        coding->finishDecoding(*this);
    } catch (...) {
        --d->depth;
        d->reading.pop_back();
        d->frames.resize(frames);
        throw;
    }
    --d->depth;
    d->reading.pop_back();
    if (d->frames.size() != frames) fail("class " + quoted(entry.name) + " left a value list open");
    return object;
}


Ref<Object> Unarchiver::decodeObject() {
    Ref<Object> o;
    decode("@", &o);
    return o;
}

Rect Unarchiver::decodeRect() {
    KIT_READER;
    r.expect(TagRect, "a rectangle");
    // Asks for all four floats at once, so short data is reported at the start of the rectangle
    // rather than partway through it.
    r.need(16);
    Rect out;
    out.origin.x = r.f32();
    out.origin.y = r.f32();
    out.size.width = r.f32();
    out.size.height = r.f32();
    return out;
}

Point Unarchiver::decodePoint() {
    KIT_READER;
    r.expect(TagPoint, "a point");
    r.need(8);
    Point p;
    p.x = r.f32();
    p.y = r.f32();
    return p;
}

Size Unarchiver::decodeSize() {
    KIT_READER;
    r.expect(TagSize, "a size");
    r.need(8);
    Size s;
    s.width = r.f32();
    s.height = r.f32();
    return s;
}

Bytes Unarchiver::decodeBytes() {
    KIT_READER;
    r.expect(TagBytes, "a byte block");
    std::uint32_t n = r.varint();
    // Checked before the copy is made, so a false length fails without allocating.
    r.need(n);
    Bytes out(d->data.begin() + static_cast<std::ptrdiff_t>(d->pos),
              d->data.begin() + static_cast<std::ptrdiff_t>(d->pos + n));
    d->pos += n;
    return out;
}

// A view of four static bytes with no terminating zero; use its length.
std::string_view archiveMagic() { return {reinterpret_cast<const char*>(kMagic), sizeof kMagic}; }

const std::vector<Ref<Object>>& Unarchiver::objectsRead() const { return d->objects; }

// Counts each call but prints only the first, so an archive with many repaired spots gives one
// line; mendedCount has the total.
void Unarchiver::noteMended(const std::string& what) {
    if (d->mended++ == 0) {
        std::string where = d->reading.empty() ? std::string() : " (in " + *d->reading.back() + ")";
        std::fprintf(stderr, "Archive at byte %zu%s: %s\n", d->pos, where.c_str(), what.c_str());
    }
}

int Unarchiver::mendedCount() const { return d->mended; }

// Knows only the classes met so far, superclasses included, and gives -1 for others. A class's own
// version is recorded before its initWithCoder runs, so it can be asked for there.
int Unarchiver::versionForClassName(std::string_view className) const {
    auto it = d->versions.find(className);
    return it == d->versions.end() ? -1 : it->second;
}

#undef KIT_READER

// Goes through a complete archive in memory, so shared objects stay shared and cycles stay cycles
// in the copy. It works only for classes that can be archived and created by name; others throw
// ArchiveError.
Ref<Object> deepCopy(const Object* root) {
    Bytes data = Archiver::archivedDataWithRootObject(root);
    return Unarchiver::unarchiveObjectWithData(data);
}

}  // namespace kit
