/*
 * Checks reference counts and the run-time class registry on two small classes, one derived from
 * the other. A static count of living objects shows when the last reference frees one.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Object.h"

namespace {

struct Counted : kit::Object {
    KIT_CLASS(Counted)
public:
    // Raised by the constructor and lowered by the destructor, so a Sub counts here too.
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;
// The 3 is the version that the registry test reads back through Sub's superclass.
KIT_DEFINE_CLASS(Counted, kit::Object, 3)

struct Sub : Counted {
    KIT_CLASS(Sub)
};
KIT_DEFINE_CLASS(Sub, Counted, 1)

TEST(Object, RefCountsAndFreesOnLastRelease) {
    {
        kit::Ref<Counted> a = kit::make<Counted>();
        EXPECT_EQ(a->retainCount(), 1);
        kit::Ref<Counted> b = a;
        EXPECT_EQ(a->retainCount(), 2);
        // The move hands b's reference to c, so the count stays at 2, now held by a and c.
        kit::Ref<kit::Object> c = std::move(b);
        EXPECT_EQ(a->retainCount(), 2);
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Object, ClassRegistryKnowsNamesSuperclassesAndVersions) {
    kit::Class* c = kit::Class::named("Sub");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->superclass(), &Counted::classObject());
    EXPECT_EQ(c->superclass()->version(), 3);
    EXPECT_TRUE(c->isSubclassOf(kit::Object::classObject()));
    EXPECT_EQ(kit::Class::named("NoSuchClass"), nullptr);

    kit::Ref<kit::Object> o = c->create();
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->isKindOfClass(Counted::classObject()));
    // Kind-of accepts a superclass, while member-of wants the exact class, which is Sub.
    EXPECT_FALSE(o->isMemberOfClass(Counted::classObject()));
    EXPECT_EQ(o->className(), "Sub");
    EXPECT_NE(kit::cast<Sub>(o), nullptr);
    EXPECT_EQ(kit::cast<Sub>(kit::make<Counted>()), nullptr);
}

}  // namespace
