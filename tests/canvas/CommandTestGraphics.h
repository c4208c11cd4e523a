// Small graphics for the command tests: a group that holds its members relative to its
// origin (shifted by the rounded-up origin, as groups do), and paths that join, split
// and convert. Each answers the class tests of the commands ("Group", "MPoly",
// "MBezier") through a class of its own made under the class of that name.
#pragma once

#include <cmath>

#include "canvas/CommandGraphics.h"
#include "canvas/GraphicView.h"
#include "model/Graphic.h"
#include "paths/MetaGraphic.h"

namespace pellum::test {

// A class kind of the named one: under the registered class of that name, or, while the
// program has none, the class of that name itself.
template <class T>
kit::Class* kindClass(const char* name, const char* own, kit::Class* fallbackSuper) {
    if (kit::Class* c = kit::Class::named(own)) return c;
    kit::Class::Factory make = [] { return static_cast<kit::Object*>(new T()); };
    kit::Class* real = kit::Class::named(name);
    if (real) return new kit::Class(own, real, 0, make, true);
    return new kit::Class(name, fallbackSuper, 0, make, true);
}

class TestGroup : public Graphic {
public:
    kit::Class* isa() const override {
        static kit::Class* c = kindClass<TestGroup>("Group", "TestGroup", &Graphic::classObject());
        return c;
    }
    std::vector<kit::Ref<Graphic>> subGraphics() const override { return {members.begin(), members.end()}; }
    void encodeWithCoder(kit::Archiver& coder) const override {
        Graphic::encodeWithCoder(coder);
        int n = static_cast<int>(members.size());
        coder.encode("i", n);
        for (auto& m : members) coder.encodeObject(m.get());
    }
    void initWithCoder(kit::Unarchiver& coder) override {
        Graphic::initWithCoder(coder);
        int n = 0;
        coder.decode("i", &n);
        for (int i = 0; i < n; ++i) members.push_back(coder.decodeObjectOfClass<Graphic>());
    }
    GraphicList members;
};

class TestPath : public Graphic {
public:
    kit::Class* isa() const override {
        static kit::Class* c = kindClass<TestPath>("MPoly", "TestPath", &MetaGraphic::classObject());
        return c;
    }
    bool canBeSplit() const override { return splits; }
    bool splitIntoList(std::vector<kit::Ref<Graphic>>& list) override {
        if (!splits) return false;
        kit::Rect b = bounds();
        for (int i = 0; i < 2; ++i) {
            auto piece = kit::make<TestPath>();
            piece->setBounds({b.origin.x + i * b.size.width / 2, b.origin.y, b.size.width / 2, b.size.height});
            list.push_back(piece);
        }
        return true;
    }
    void reversePath() override { reversed = !reversed; }
    bool splits = true;
    bool joins = true;
    bool reversed = false;
};

class TestBezier : public TestPath {
public:
    kit::Class* isa() const override {
        static kit::Class* c = kindClass<TestBezier>("MBezier", "TestBezier", TestPath().isa());
        return c;
    }
};

// Registers the makers of the test classes for the scope of a test.
struct TestMakers {
    TestMakers() {
        // The class tests look the classes up by name: make them now.
        TestGroup().isa();
        TestBezier().isa();
        saved = CommandGraphics::shared();
        savedGroup = GraphicView::groupMakerHook();
        auto& ops = CommandGraphics::shared();
        GraphicView::groupMakerHook() = makeGroup;
        ops.boxGroup = makeGroup;
        ops.clipGroup = makeGroup;
        ops.pathText = [](const GraphicList& list) {
            auto g = kit::make<TestGroup>();
            g->members = list;
            g->setBounds(GraphicView::classGetBBoxOfArray(list));
            return kit::Ref<Graphic>(g);
        };
        ops.joinPaths = [](Graphic* a, Graphic* b) -> kit::Ref<Graphic> {
            auto* pa = dynamic_cast<TestPath*>(a);
            auto* pb = dynamic_cast<TestPath*>(b);
            if (!pa || !pb || !pa->joins || !pb->joins) return nullptr;
            auto joined = kit::make<TestPath>();
            joined->setBounds(kit::unionRect(a->bounds(), b->bounds()));
            return joined;
        };
        ops.spline = [](Graphic* g) -> kit::Ref<Graphic> {
            auto* p = dynamic_cast<TestPath*>(g);
            if (!p || !p->joins) return nullptr;
            auto b = kit::make<TestBezier>();
            b->setBounds(g->bounds());
            return b;
        };
        ops.transferSubGraphics = [](Graphic* group, GraphicList& list, std::size_t index) {
            auto* tg = static_cast<TestGroup*>(group);
            kit::Point o = group->origin();
            for (auto& m : tg->members) m->moveBy(&o);
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), tg->members.begin(), tg->members.end());
            tg->members.clear();
        };
        ops.setSubGraphics = [](Graphic* group, const GraphicList& members) {
            static_cast<TestGroup*>(group)->members = members;
        };
    }
    ~TestMakers() {
        CommandGraphics::shared() = saved;
        GraphicView::groupMakerHook() = savedGroup;
    }
    // Members move into the group's coordinates by the rounded-up origin.
    static kit::Ref<Graphic> makeGroup(const GraphicList& list, const kit::Rect& box) {
        auto g = kit::make<TestGroup>();
        g->members = list;
        g->setBounds(box);
        kit::Point shift{-std::ceil(box.origin.x), -std::ceil(box.origin.y)};
        for (auto& m : list) m->moveBy(&shift);
        return g;
    }
    CommandGraphics saved;
    GraphicView::GroupMaker savedGroup;
};

}  // namespace pellum::test
