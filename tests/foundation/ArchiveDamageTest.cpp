// Damaged, truncated and foreign archives: each gives a clear ArchiveError.
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/String.h"

namespace {

using kit::Bytes;

// Registered, but not as archivable.
struct Unarchivable : kit::Object, kit::Coding {
    KIT_CLASS(Unarchivable)
public:
    void encodeWithCoder(kit::Archiver&) const override {}
    void initWithCoder(kit::Unarchiver&) override {}
};
// Registered under its name, so the reader gets past the class lookup and fails with "is not
// archivable" instead of "unknown class".
KIT_DEFINE_CLASS(Unarchivable, kit::Object, 0)

// Reads one value less, or one more, than it wrote when told to.
struct Lopsided : kit::Object, kit::Coding {
    KIT_CLASS(Lopsided)
public:
    // The unarchiver makes the object itself, so a test cannot set a member on it beforehand; the
    // switches are static and have to be put back after use.
    static inline bool readsMore = false;
    static inline bool readsLess = false;
    void encodeWithCoder(kit::Archiver& a) const override { a.encode("i", 1); }
    // With both switches off this reads the single "i" that encodeWithCoder writes. Either switch
    // makes the count of reads differ from what the archive holds.
    void initWithCoder(kit::Unarchiver& u) override {
        int v;
        if (!readsLess) u.decode("i", &v);
        if (readsMore) u.decode("i", &v);
    }
};
KIT_DEFINE_ARCHIVABLE_CLASS(Lopsided, kit::Object, 0)

// Hand-made archive bytes.
struct B {
    // Each builder call returns *this, so a case is one chain ending in .b, which copies the bytes
    // out before the temporary B is gone.
    Bytes b;
    // Four bytes of magic and four of version: the 8 bytes that every archive starts with.
    B& header(std::uint32_t version = 1) {
        raw("PLMA");
        return u32(version);
    }
    B& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    B& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes AC
    // 02.
    B& varint(std::uint32_t v) {
        while (v >= 0x80) {
            u8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        return u8(static_cast<std::uint8_t>(v));
    }
    // A string_view made from a literal ends at its first zero byte, so zeros are written with u8
    // or u32 instead.
    B& raw(std::string_view s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    B& text(std::string_view s) { return varint(static_cast<std::uint32_t>(s.size())).raw(s); }
    B& types(std::string_view t) { return u8('V').varint(0).text(t); }  // a value list, new type string
    // Type strings are numbered from 1 in the order they were defined, as 0 announces a new one:
    // after types("@") and types("i"), typeRef(2) means "i".
    B& typeRef(std::uint32_t k) { return u8('V').varint(k); }            // a value list, known type string
    // A new object of a new class whose only superclass is Object.
    B& newObject(std::string_view cls) {
        // In order: new object, new class, its name and version 0, new superclass "Object" with
        // version 0, and 0 for the end of the chain. References to known objects and classes start
        // at 2, so 2 names the first one. Use this once per archive, since a second call would
        // define Object again.
        return varint(1).varint(1).text(cls).u32(0).varint(1).text("Object").u32(0).varint(0);
    }
};

// Reads objects until the end, as a document reader would.
void readAll(const Bytes& data) {
    // The objects are dropped as they come; only the exceptions matter. An archive that is just a
    // header gives no object and no error.
    kit::Unarchiver u(data);
    while (!u.atEnd()) u.decodeObject();
}

struct DamageCase {
    const char* name;
    // A function, so the bytes are made when the test runs and not while the static table is being
    // initialised.
    std::function<Bytes()> bytes;
    const char* message;  // a part of the error text
    // Cases that need a particular decode call replace this default with their own reader.
    std::function<void(const Bytes&)> read = readAll;
};

// Test names and reports show the case by its name, not its bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// The first level defines the type strings and the Array class, and later levels only refer to
// them. The innermost Array claims an element that never comes, so the depth limit has to strike
// before the data runs out.
Bytes deepNesting(int depth) {
    B b;
    b.header();
    // Array in Array in ...: each level "@" (type 1), an Array, then its count "i" (type 2) 1.
    b.types("@").newObject("Array").types("i").u32(1);
    // Ten bytes a level: "@" by reference, new object, class reference 2 (Array), "i" by reference
    // and the count 1. 2050 levels thus take only about 20 KB.
    for (int i = 1; i < depth; ++i) b.typeRef(1).varint(1).varint(2).typeRef(2).u32(1);
    return b.b;
}

// Each case breaks one rule of the format and keeps the bytes before it valid, so the reader gets
// as far as the intended check. References are stored with 2 added, which is why a written 7 is
// reported as object 5 and a written 9 as class 7. The count 0xFFFFFFFF is -1 as a signed "i". The
// overlong varint still has its continuation bit set on the fifth byte, where 32 bits are already
// used up.
const DamageCase kCases[] = {
    {"Empty", [] { return Bytes{}; }, "truncated"},
    {"ShortHeader", [] { return B().raw("PLM").b; }, "truncated"},
    {"BadMagic", [] { return B().raw("PK\3\4").u32(1).b; }, "magic"},
    {"FutureFormat", [] { return B().header(2).b; }, "format version 2"},
    {"TruncatedValue", [] { return B().header().types("i").u8(1).u8(2).b; }, "truncated",
     [](const Bytes& d) {
         // Only two of the four bytes of the "i" are there.
         kit::Unarchiver u(d);
         int v;
         u.decode("i", &v);
     }},
    {"TypeMismatch", [] { return B().header().types("f").u32(0).b; }, "the archive has \"f\"",
     [](const Bytes& d) {
         // Both types take four bytes, so only the stored type string can reveal the mismatch.
         kit::Unarchiver u(d);
         int v;
         u.decode("i", &v);
     }},
    {"StringLongerThanData", [] { return B().header().types("*").varint(0xFFFFFFF0u).raw("abc").b; }, "truncated",
     [](const Bytes& d) {
         // The length claims 4294967280 bytes where three follow; the error must be about the
         // data, not a failed allocation.
         kit::Unarchiver u(d);
         std::string s;
         u.decode("*", &s);
     }},
    {"BytesLongerThanData", [] { return B().header().u8('B').varint(1u << 30).b; }, "truncated",
     [](const Bytes& d) { kit::Unarchiver(d).decodeBytes(); }},
    {"ArrayCountLargerThanData", [] { return B().header().types("@").newObject("Array").types("i").u32(100000000).b; },
     "count 100000000 larger"},
    {"NegativeArrayCount", [] { return B().header().types("@").newObject("Array").types("i").u32(0xFFFFFFFFu).b; },
     "negative"},
    {"UnknownClass", [] { return B().header().types("@").newObject("NoSuchClass").b; }, "unknown class \"NoSuchClass\""},
    {"ClassNotArchivable", [] { return B().header().types("@").newObject("Unarchivable").b; },
     "\"Unarchivable\" is not archivable"},
    {"AbstractRootClass", [] { return B().header().types("@").varint(1).varint(1).text("Object").u32(0).varint(0).b; },
     "not archivable"},
    {"BadObjectReference", [] { return B().header().types("@").varint(7).b; }, "bad object reference 5"},
    {"BadClassReference", [] { return B().header().types("@").varint(1).varint(9).b; }, "bad class reference 7"},
    {"ClassDefinedTwice",
     [] { return B().header().types("@").varint(1).varint(1).text("String").u32(0).varint(1).text("String").u32(0).b; },
     "defined twice"},
    {"BadTypeReference", [] { return B().header().typeRef(3).b; }, "bad type string reference"},
    {"OverlongVarint", [] { return B().header().u8('V').raw("\xff\xff\xff\xff\xff\x01").b; }, "variable-length"},
    {"NotAValueList", [] { return B().header().u8('Q').b; }, "expected a value list"},
    {"MissingEndOfObject", [] { return B().header().types("@").newObject("String").types("*").text("x").b; },
     "truncated"},
    {"ReaderReadsLess", [] { return B().header().types("@").newObject("Lopsided").types("i").u32(1).u8('E').b; },
     "read less",
     [](const Bytes& d) {
         // The stored object has one "i" before its end mark. It stays unread, which the
         // unarchiver must notice when initWithCoder returns.
         Lopsided::readsLess = true;
         try {
             readAll(d);
         } catch (...) {
             // The switch is put back before the rethrow, so later cases see a normal Lopsided
             // while the test still gets the error.
             Lopsided::readsLess = false;
             throw;
         }
         Lopsided::readsLess = false;
     }},
    {"ReaderReadsMore", [] { return B().header().types("@").newObject("Lopsided").types("i").u32(1).u8('E').b; },
     "expected a value list, found the end of an object",
     [](const Bytes& d) {
         // The first decode takes the only value; the second meets the end mark 'E' where a value
         // list should begin.
         Lopsided::readsMore = true;
         try {
             readAll(d);
         } catch (...) {
             Lopsided::readsMore = false;
             throw;
         }
         Lopsided::readsMore = false;
     }},
    {"WrongClassWhereOneIsWanted", [] { return kit::Archiver::archivedDataWithRootObject(kit::Array::array().get()); },
     "class \"Array\" where \"String\"",
     [](const Bytes& d) { kit::Unarchiver(d).decodeObjectOfClass<kit::String>(); }},
    {"NestedTooDeep", [] { return deepNesting(2050); }, "nested deeper than 2000"},
};

class ArchiveDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(ArchiveDamage, RaisesArchiveErrorWithWhatAndWhere) {
    const DamageCase& c = GetParam();
    // Built outside the try block: one case uses the real archiver, and an error while writing
    // must not pass for the expected reading error.
    Bytes data = c.bytes();
    try {
        c.read(data);
        FAIL() << "no error for " << c.name;
    } catch (const kit::ArchiveError& e) {
        // The text must name both the fault and the byte offset. Exceptions of other types are not
        // caught here, so they fail the test.
        std::string m = e.what();
        EXPECT_NE(m.find(c.message), std::string::npos) << m;
        EXPECT_NE(m.find("at byte "), std::string::npos) << m;
    }
}

// The name follows the test name in reports and filters, so it has to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ArchiveDamage, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

TEST(ArchiveTruncation, EveryCutOfAGoodArchiveFailsCleanly) {
    kit::Ref<kit::Array> a = kit::Array::array();
    a->addObject(kit::String::stringWithString("text"));
    // The same string again, so the archive also holds an object reference and some of the cuts
    // fall after the first full copy.
    a->addObject(a->objectAt(0));
    Bytes good = kit::Archiver::archivedDataWithRootObject(a.get());
    for (std::size_t n = 0; n < good.size(); ++n) {
        if (n == 8) continue;  // the bare header: an archive of no objects
        // Keeps bytes 0 to n - 1; with n = 0 this is the empty archive.
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(readAll(cut), kit::ArchiveError) << n;
    }
    // The uncut archive must read through, or the errors above would prove nothing about the cuts.
    EXPECT_NO_THROW(readAll(good));
}

}  // namespace
