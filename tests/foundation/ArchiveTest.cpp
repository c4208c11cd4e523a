// Round trips of values and object graphs through the archiver.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/List.h"
#include "platform/foundation/Number.h"
#include "platform/foundation/String.h"

namespace {

using kit::Ref;

// One field of every value kind.
struct Sample : kit::Object, kit::Coding {
    KIT_CLASS(Sample)
public:
    // The scalar fields start at zero and the test stores something else in each, so a value lost
    // on the way shows up.
    std::int8_t c = 0;
    std::uint8_t C = 0;
    std::int16_t s = 0;
    std::uint16_t S = 0;
    std::int32_t i = 0;
    std::uint32_t I = 0;
    // The archive stores "l" in 32 bits even where long has 64, so only values within the 32-bit
    // range can be written.
    long l = 0;
    float f = 0;
    double d = 0;
    std::string str;
    int tri[3] = {0, 0, 0};
    float quad[4] = {0, 0, 0, 0};
    // There is no code of its own for a bool here; it travels as "C".
    bool flag = false;
    kit::Rect r;
    kit::Point p;
    kit::Size sz;
    kit::Bytes bytes;
    Ref<kit::Object> other;

    // The archive is a plain sequence, so initWithCoder has to make the matching calls in the same
    // order with the same type strings. Rectangles, points, sizes and byte blocks have calls of
    // their own and are not part of a value list.
    void encodeWithCoder(kit::Archiver& a) const override {
        a.encode("cCsSiIlfd*", c, C, s, S, i, I, l, f, d, str);
        a.encode("[3i][4f]C", tri, quad, flag);
        a.encodeRect(r);
        a.encodePoint(p);
        a.encodeSize(sz);
        a.encodeBytes(bytes);
        a.encode("@", other);
    }
    void initWithCoder(kit::Unarchiver& u) override {
        // One address for each code, in the order of the string; arrays are passed by address as a
        // whole.
        u.decode("cCsSiIlfd*", &c, &C, &s, &S, &i, &I, &l, &f, &d, &str);
        u.decode("[3i][4f]C", &tri, &quad, &flag);
        r = u.decodeRect();
        p = u.decodePoint();
        sz = u.decodeSize();
        bytes = u.decodeBytes();
        u.decode("@", &other);
    }
};
KIT_DEFINE_ARCHIVABLE_CLASS(Sample, kit::Object, 1)

// A link of a chain or a cycle.
struct Node : kit::Object, kit::Coding {
    KIT_CLASS(Node)
public:
    int value = 0;
    // An owning reference, so nodes linked in a ring keep each other alive until a link is cleared
    // by hand.
    Ref<Node> next;
    void encodeWithCoder(kit::Archiver& a) const override { a.encode("i@", value, next); }
    // In a ring, next may come back as a node whose own initWithCoder has not finished: reading x
    // reads y, whose next is x again. So next may be stored here, but its fields must not be
    // relied on yet.
    void initWithCoder(kit::Unarchiver& u) override { u.decode("i@", &value, &next); }
};
KIT_DEFINE_ARCHIVABLE_CLASS(Node, kit::Object, 0)

// Base writes "if" from version 3 on, "i" before; Derived adds "*".
struct Base : kit::Object, kit::Coding {
    KIT_CLASS(Base)
public:
    int a = 0;
    float b = 0;
    // -2 means initWithCoder never ran, distinct from -1, the answer for a class that the archive
    // does not name.
    int baseVersionSeen = -2;
    void encodeWithCoder(kit::Archiver& coder) const override {
        // Asks for the version of Base by name, not for that of the object's own class: a Derived
        // has version 7, which would pass the test even when Base is to be written as version 2.
        if (coder.versionToWrite(Base::classObject()) >= 3) coder.encode("if", a, b);
        else coder.encode("i", a);
    }
    void initWithCoder(kit::Unarchiver& coder) override {
        // The version stored in the archive decides the layout, not the one compiled in. For
        // versions below 3, b is absent and keeps its initial value.
        baseVersionSeen = coder.versionForClassName("Base");
        if (baseVersionSeen >= 3) coder.decode("if", &a, &b);
        else coder.decode("i", &a);
    }
};
KIT_DEFINE_ARCHIVABLE_CLASS(Base, kit::Object, 3)

struct Derived : Base {
    KIT_CLASS(Derived)
public:
    std::string name;
    int derivedVersionSeen = -2;
    void encodeWithCoder(kit::Archiver& coder) const override {
        // The superclass part goes first, and initWithCoder must read it first too, as nothing in
        // the data lets a class skip to its own part.
        Base::encodeWithCoder(coder);
        coder.encode("*", name);
    }
    void initWithCoder(kit::Unarchiver& coder) override {
        Base::initWithCoder(coder);
        derivedVersionSeen = coder.versionForClassName("Derived");
        coder.decode("*", &name);
    }
};
// Derived counts its versions apart from Base: 7 here, 3 there.
KIT_DEFINE_ARCHIVABLE_CLASS(Derived, Base, 7)

// Registered, but not as archivable.
struct Plain : kit::Object, kit::Coding {
    KIT_CLASS(Plain)
public:
    void encodeWithCoder(kit::Archiver&) const override {}
    void initWithCoder(kit::Unarchiver&) override {}
};
KIT_DEFINE_CLASS(Plain, kit::Object, 0)

template <class T>
Ref<T> roundTrip(const kit::Object* o) {
    // copy keeps the new object alive until the returned Ref holds it as well. Callers test the
    // result for null before using it.
    Ref<kit::Object> copy = kit::deepCopy(o);
    return Ref<T>(kit::cast<T>(copy));
}

TEST(ArchiveValues, EveryValueTypeRoundTrips) {
    Ref<Sample> s = kit::make<Sample>();
    // The integers sit at the ends of their ranges, where a wrong width or a wrong sign would
    // change them.
    s->c = -128;
    s->C = 255;
    s->s = -32768;
    s->S = 65535;
    s->i = std::numeric_limits<std::int32_t>::min();
    s->I = 0xFFFFFFFFu;
    s->l = -7;
    s->f = -0.0f;
    // 1/3 has no exact binary form, so equality below needs every bit of the double to survive,
    // which a detour through float would not allow.
    s->d = 1.0 / 3.0;
    // The length is given because a constructor from a plain char pointer would stop at the zero.
    // Ten bytes: three letters, two for the accented one, the zero and "tail".
    s->str = std::string("caf\xc3\xa9\0tail", 10);  // UTF-8 and an inner zero
    s->tri[0] = 1, s->tri[1] = -2, s->tri[2] = 3;
    s->quad[0] = 0.5f, s->quad[3] = std::numeric_limits<float>::infinity();
    s->flag = true;
    s->r = kit::Rect(1.5f, -2, 300, 400.25f);
    s->p = {7, 8};
    s->sz = {9, 10};
    s->bytes = {0, 1, 2, 255};
    s->other = nullptr;

    Ref<Sample> t = roundTrip<Sample>(s.get());
    ASSERT_TRUE(t);
    EXPECT_NE(t.get(), s.get());
    EXPECT_EQ(t->c, s->c);
    EXPECT_EQ(t->C, s->C);
    EXPECT_EQ(t->s, s->s);
    EXPECT_EQ(t->S, s->S);
    EXPECT_EQ(t->i, s->i);
    EXPECT_EQ(t->I, s->I);
    EXPECT_EQ(t->l, s->l);
    // -0.0f == 0.0f is true, so only the sign bit can show that the sign was kept.
    EXPECT_TRUE(std::signbit(t->f));
    EXPECT_EQ(t->d, s->d);
    EXPECT_EQ(t->str, s->str);
    EXPECT_EQ(t->tri[1], -2);
    EXPECT_EQ(t->quad[0], 0.5f);
    EXPECT_TRUE(std::isinf(t->quad[3]));
    EXPECT_TRUE(t->flag);
    EXPECT_EQ(t->r, s->r);
    EXPECT_EQ(t->p, s->p);
    EXPECT_EQ(t->sz, s->sz);
    EXPECT_EQ(t->bytes, s->bytes);
    EXPECT_FALSE(t->other);
}

TEST(ArchiveValues, StringsFromLiteralsPointersAndArraysByPointer) {
    kit::Archiver a;
    const char* cs = "pointer";
    const char* none = nullptr;
    // Three letters and five zero bytes. As "*" it ends at the first zero; as "[8c]" all eight
    // bytes are stored, so raw comes back terminated.
    char buf[8] = "buf";
    const int ints[3] = {4, 5, 6};
    const int* first = ints;
    a.encode("****", "literal", cs, none, buf);
    // A pointer carries no length, so the count in the type string decides how much is read
    // through it; first must point at three ints or more.
    a.encode("[3i][8c]", first, buf);
    kit::Unarchiver u(a.archiverData());
    std::string s1, s2, s3, s4;
    u.decode("****", &s1, &s2, &s3, &s4);
    EXPECT_EQ(s1, "literal");
    EXPECT_EQ(s2, "pointer");
    // A null pointer is written as an empty string, and the reader cannot tell the two apart.
    EXPECT_EQ(s3, "");
    EXPECT_EQ(s4, "buf");
    int back[3] = {0, 0, 0};
    char raw[8] = {};
    u.decode("[3i][8c]", back, &raw);  // a pointer to the first element, or the array itself
    EXPECT_EQ(back[2], 6);
    EXPECT_STREQ(raw, "buf");
    // Nothing may be left over: each value written has been asked for.
    EXPECT_TRUE(u.atEnd());
}

TEST(ArchiveValues, IntegersConvertWhenNothingIsLost) {
    struct Flags {
        unsigned selected : 1;
        unsigned join : 2;
    } flags{1, 3};
    kit::Archiver a;
    a.encode("CI", flags.selected, flags.join);  // bit-fields of any width
    a.encode("sf", 'x', 0.5f);
    a.encode("d", 0.25f);
    kit::Unarchiver u(a.archiverData());
    int sel = 0;
    long join = 0;
    // The targets are wider than the codes: an int holds every "C", and a 64-bit long holds every
    // "I".
    u.decode("CI", &sel, &join);
    EXPECT_EQ(sel, 1);
    EXPECT_EQ(join, 3);
    long long ch = 0;
    double half = 0;
    // A char went out as "s" and comes back as long long; the float widens to a double without
    // loss.
    u.decode("sf", &ch, &half);
    EXPECT_EQ(ch, 'x');
    EXPECT_EQ(half, 0.5);
    float quarter = 0;
    // 0.25 would fit a float exactly, yet the call is refused: the types decide, not the value at
    // hand.
    EXPECT_THROW(u.decode("d", &quarter), kit::ArchiveError);  // a double does not fit a float
}

TEST(ArchiveValues, ValuesOutOfTheCodesRangeAreRefused) {
    kit::Archiver a;
    // Bit 40 lies beyond the 32 bits of "l". The shift itself needs a 64-bit long.
    EXPECT_THROW(a.encode("l", 1L << 40), kit::ArchiveError);
    // One past the top of "C", which ends at 255; the next two lines try -1 on unsigned codes.
    EXPECT_THROW(a.encode("C", 256), kit::ArchiveError);
    EXPECT_THROW(a.encode("C", -1), kit::ArchiveError);
    EXPECT_THROW(a.encode("I", -1), kit::ArchiveError);
    // 40000 would fit an unsigned 16-bit value, but "s" is signed and ends at 32767.
    EXPECT_THROW(a.encode("s", 40000u), kit::ArchiveError);
    EXPECT_THROW(a.encode("f", 0.5), kit::ArchiveError);  // a double would lose precision
    a.encode("I", 0xFFFFFFFFu);
    kit::Unarchiver u(a.archiverData());
    int narrow = 0;
    EXPECT_THROW(u.decode("I", &narrow), kit::ArchiveError);  // an int cannot hold every "I"
}

TEST(ArchiveValues, ValueObjectsRoundTripEqualAndIndependent) {
    Ref<kit::Dictionary> dict = kit::Dictionary::dictionary();
    dict->setObjectForKey(kit::String::stringWithString("Helvetica"), "font");
    dict->setObjectForKey(kit::Number::numberWithInt(-3), "int");
    dict->setObjectForKey(kit::Number::numberWithFloat(0.25f), "float");
    dict->setObjectForKey(kit::Number::numberWithDouble(1e300), "double");
    dict->setObjectForKey(kit::Number::numberWithBool(true), "bool");
    // The length is passed along because the middle byte is zero.
    dict->setObjectForKey(kit::Data::dataWithBytes("\x01\x00\x02", 3), "data");
    Ref<kit::Array> inner = kit::Array::array();
    inner->addObject(kit::String::stringWithString(""));
    // A null element is kept as an entry, so the array still counts two after the round trip.
    inner->addObject(nullptr);
    dict->setObjectForKey(inner, "array");
    dict->setObjectForKey(kit::Dictionary::dictionary(), "empty");

    Ref<kit::Dictionary> copy = roundTrip<kit::Dictionary>(dict.get());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(dict.get()));
    EXPECT_EQ(copy->allKeys(), dict->allKeys());
    auto* n = kit::cast<kit::Number>(copy->objectForKey("float"));
    ASSERT_TRUE(n);
    // isEqual compares numbers across kinds, so the equality above would not notice a Float that
    // came back as a Double; the kind is checked on its own.
    EXPECT_EQ(n->kind(), kit::Number::Kind::Float);
    EXPECT_EQ(n->floatValue(), 0.25f);
    EXPECT_EQ(kit::cast<kit::Number>(copy->objectForKey("double"))->kind(), kit::Number::Kind::Double);
    EXPECT_TRUE(kit::cast<kit::Number>(copy->objectForKey("bool"))->boolValue());
    auto* arr = kit::cast<kit::Array>(copy->objectForKey("array"));
    ASSERT_TRUE(arr);
    // The nested array has to be copied too, not shared with the original.
    EXPECT_NE(arr, inner.get());
    EXPECT_EQ(arr->count(), 2u);
    EXPECT_EQ(arr->objectAt(1), nullptr);

    // Independent: changing the copy leaves the original as it was.
    arr->addObject(kit::Number::numberWithInt(1));
    EXPECT_EQ(inner->count(), 2u);
    // The longer nested array must make the outer dictionaries differ, so isEqual has to look into
    // nested containers.
    EXPECT_FALSE(copy->isEqual(dict.get()));
}

TEST(ArchiveValues, NumberEqualityAcrossKinds) {
    EXPECT_TRUE(kit::Number::numberWithInt(1)->isEqual(kit::Number::numberWithDouble(1.0).get()));
    EXPECT_TRUE(kit::Number::numberWithBool(true)->isEqual(kit::Number::numberWithInt(1).get()));
    // Widened to double, 0.1f is about 0.1000000015, which is not the double 0.1.
    EXPECT_FALSE(kit::Number::numberWithFloat(0.1f)->isEqual(kit::Number::numberWithDouble(0.1).get()));
    // The fraction is cut off, not rounded.
    EXPECT_EQ(kit::Number::numberWithDouble(3.9)->intValue(), 3);
    // Too large values stop at the largest int, and NaN gives 0; a bare cast of either would be
    // undefined in C++.
    EXPECT_EQ(kit::Number::numberWithDouble(1e20)->intValue(), std::numeric_limits<int>::max());
    EXPECT_EQ(kit::Number::numberWithDouble(std::nan(""))->intValue(), 0);
}

TEST(ArchiveValues, OldListReadsAsItsElements) {
    Ref<kit::List> list = kit::make<kit::List>();
    list->addObject(kit::String::stringWithString("a"));
    list->addObject(kit::Number::numberWithInt(2));
    Ref<kit::Object> back = kit::deepCopy(list.get());
    // The copy is still a List; turning it into an Array is a separate step for the caller.
    auto* l = kit::cast<kit::List>(back);
    ASSERT_TRUE(l);
    Ref<kit::Array> arr = kit::Array::arrayWithList(l);
    ASSERT_EQ(arr->count(), 2u);
    EXPECT_EQ(kit::cast<kit::String>(arr->objectAt(0))->string(), "a");
    EXPECT_EQ(kit::cast<kit::Number>(arr->objectAt(1))->intValue(), 2);
    // No list gives no array, rather than an empty one.
    EXPECT_FALSE(kit::Array::arrayWithList(nullptr));
}

TEST(ArchiveGraph, SharedObjectsStaySharedAcrossRoots) {
    Ref<kit::String> shared = kit::String::stringWithString("shared");
    Ref<kit::Array> a = kit::Array::array();
    a->addObject(shared);
    a->addObject(shared);
    a->addObject(kit::String::stringWithString("shared"));  // equal, not the same

    kit::Archiver ar;
    // Both roots go through one archiver, which therefore recognises the string the second time
    // and writes a reference to it.
    ar.encodeRootObject(a.get());
    ar.encodeRootObject(shared.get());
    kit::Unarchiver u(ar.archiverData());
    // Roots come back in the order they were written, and from one unarchiver, so that the later
    // reference finds the string already read.
    Ref<kit::Array> b = u.decodeObjectOfClass<kit::Array>();
    Ref<kit::String> s = u.decodeObjectOfClass<kit::String>();
    EXPECT_TRUE(u.atEnd());
    ASSERT_EQ(b->count(), 3u);
    EXPECT_EQ(b->objectAt(0), b->objectAt(1));
    EXPECT_NE(b->objectAt(0), b->objectAt(2));
    // The second root is the very object inside the first, not an equal copy.
    EXPECT_EQ(b->objectAt(0), s.get());
    EXPECT_NE(s.get(), shared.get());
}

TEST(ArchiveGraph, CyclesSurvive) {
    Ref<Node> x = kit::make<Node>(), y = kit::make<Node>();
    x->value = 1;
    y->value = 2;
    x->next = y;
    y->next = x;
    Ref<Node> x2 = roundTrip<Node>(x.get());
    ASSERT_TRUE(x2 && x2->next);
    EXPECT_EQ(x2->value, 1);
    EXPECT_EQ(x2->next->value, 2);
    // Two steps lead back to the start of the copy, so the ring closes within the new nodes and
    // does not reach the old ones.
    EXPECT_EQ(x2->next->next, x2);
    // An array that holds itself.
    Ref<kit::Array> self = kit::Array::array();
    // The shortest cycle: while its elements are being read, the array already has to be known to
    // the reader.
    self->addObject(self);
    Ref<kit::Array> self2 = roundTrip<kit::Array>(self.get());
    ASSERT_TRUE(self2);
    EXPECT_EQ(self2->objectAt(0), self2.get());
    // Cycles of owning references are broken by hand.
    x->next = nullptr;
    x2->next->next = nullptr;
    self->removeAllObjects();
    self2->removeAllObjects();
}

TEST(ArchiveGraph, DeepChainWithinTheLimitRoundTrips) {
    Ref<Node> head = kit::make<Node>();
    // A bare pointer is enough, since each node is owned by the one before it.
    Node* tail = head.get();
    for (int i = 1; i < 1500; ++i) {
        tail->next = kit::make<Node>();
        tail = tail->next.get();
        tail->value = i;
    }
    Ref<Node> copy = roundTrip<Node>(head.get());
    int n = 0;
    for (Node* p = copy.get(); p; p = p->next.get()) ++n;
    // 1500 nodes stay below the nesting limit of 2000; each next is read inside its owner, so a
    // chain nests as deep as it is long.
    EXPECT_EQ(n, 1500);
    // Freed link by link: a recursive release of a long chain is deep too.
    for (Ref<Node>* chain : {&head, &copy})
        while (*chain) *chain = Ref<Node>((*chain)->next);
}

TEST(ArchiveGraph, TooDeepChainIsAnErrorWhenWriting) {
    Ref<Node> head = kit::make<Node>();
    Node* tail = head.get();
    for (int i = 1; i < 3000; ++i) {
        tail->next = kit::make<Node>();
        tail = tail->next.get();
    }
    // 3000 links exceed the nesting limit, so the writer raises the error itself and no archive
    // comes out that the reader would refuse.
    EXPECT_THROW(kit::Archiver::archivedDataWithRootObject(head.get()), kit::ArchiveError);
    while (head) head = Ref<Node>(head->next);
}

TEST(ArchiveClasses, VersionsOfTheWholeChainAndOverrides) {
    Ref<Derived> obj = kit::make<Derived>();
    obj->a = 5;
    obj->b = 2.5f;
    obj->name = "x";

    {
        kit::Unarchiver u(kit::Archiver::archivedDataWithRootObject(obj.get()));
        Ref<Derived> back = u.decodeObjectOfClass<Derived>();
        EXPECT_EQ(back->baseVersionSeen, 3);
        EXPECT_EQ(back->derivedVersionSeen, 7);
        EXPECT_EQ(back->b, 2.5f);
        EXPECT_EQ(u.versionForClassName("Base"), 3);
        // Superclasses are stored along with the class, so Object is known although no plain
        // Object was written; Node is not in this archive and gives -1.
        EXPECT_EQ(u.versionForClassName("Object"), 0);
        EXPECT_EQ(u.versionForClassName("Node"), -1);
    }
    // Written as an older Base: the old layout, read by the old reader.
    kit::Archiver a;
    // Set before encoding, because Base::encodeWithCoder asks for the version while it writes.
    a.overrideVersion("Base", 2);
    EXPECT_EQ(a.versionToWrite(Base::classObject()), 2);
    EXPECT_EQ(a.versionToWrite(Derived::classObject()), 7);
    a.encodeRootObject(obj.get());
    kit::Unarchiver u(a.archiverData());
    Ref<Derived> old = u.decodeObjectOfClass<Derived>();
    EXPECT_EQ(old->baseVersionSeen, 2);
    EXPECT_EQ(old->a, 5);
    // b was 2.5, but the version 2 layout leaves it out, so the reader keeps the initial 0.
    EXPECT_EQ(old->b, 0);
    EXPECT_EQ(old->name, "x");
}

TEST(ArchiveClasses, EachClassIsWrittenOnce) {
    Ref<kit::Array> a = kit::Array::array();
    // Fifty separate objects with the content "s", so "String" can only come from the class name.
    for (int i = 0; i < 50; ++i) a->addObject(kit::String::stringWithString("s"));
    kit::Bytes bytes = kit::Archiver::archivedDataWithRootObject(a.get());
    std::string text(bytes.begin(), bytes.end());
    std::size_t first = text.find("String");
    ASSERT_NE(first, std::string::npos);
    // Class names are stored as plain text, so a second definition would be found by this search.
    EXPECT_EQ(text.find("String", first + 1), std::string::npos);
}

TEST(ArchiveErrors, WriterRefusesWhatItCannotStore) {
    Ref<Plain> plain = kit::make<Plain>();
    EXPECT_THROW(kit::Archiver::archivedDataWithRootObject(plain.get()), kit::ArchiveError);
    // One archiver takes all the bad calls; each must be refused by itself, whatever came before.
    kit::Archiver a;
    EXPECT_THROW(a.encode("ii", 1), kit::ArchiveError);      // too few values
    EXPECT_THROW(a.encode("f", 1), kit::ArchiveError);       // an int for "f"
    EXPECT_THROW(a.encode("[2i]", 1), kit::ArchiveError);    // a scalar for an array
    EXPECT_THROW(a.encode("[0i]", 1), kit::ArchiveError);    // malformed type strings
    EXPECT_THROW(a.encode("q", 1), kit::ArchiveError);
}

TEST(ArchiveErrors, ReaderAskingForOtherTypesGetsAClearError) {
    kit::Archiver a;
    a.encode("fi", 1.0f, 2);
    a.encodeRect(kit::Rect(0, 0, 1, 1));
    a.encodeObject(kit::String::stringWithString("s"));
    // Each block below reads the same bytes from the start with a new unarchiver, so an error in
    // one does not affect the next.
    kit::Bytes data = a.archiverData();
    {
        kit::Unarchiver u(data);
        float f;
        float g;
        try {
            // The first "f" would match, but the type strings are compared as a whole, and the
            // message has to quote both of them.
            u.decode("ff", &f, &g);
            FAIL() << "no error";
        } catch (const kit::ArchiveError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("byte"), std::string::npos) << m;
            EXPECT_NE(m.find("\"fi\""), std::string::npos) << m;
            EXPECT_NE(m.find("\"ff\""), std::string::npos) << m;
        }
    }
    {
        kit::Unarchiver u(data);
        EXPECT_THROW(u.decodePoint(), kit::ArchiveError);  // a value list is next
    }
    {
        kit::Unarchiver u(data);
        float f;
        int i;
        u.decode("fl", &f, &i);  // "l" and "i" are one 32-bit type
        EXPECT_EQ(i, 2);
        // Steps over the rectangle to reach the string, which is then refused because a Number is
        // wanted.
        u.decodeRect();
        EXPECT_THROW(u.decodeObjectOfClass<kit::Number>(), kit::ArchiveError);
    }
}

}  // namespace
