// Actions travel view -> superview -> window -> window's delegate -> application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/Application.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

using namespace kit;

namespace {

// Checks which object answers an action sent by name. The fixture nests inner in outer in a
// window, makes a Document the window's delegate, and registers handlers that append to one shared
// log, so comparing the log shows both who answered and in what order. SetUp leaves inner as first
// responder and the window as key window, because a send without a target starts its search from
// there. The later tests use the same chain for menu validation, for first responder changes and
// for the delegate's say in closing.
class FocusView : public View {
public:
    using View::View;
    bool acceptsFirstResponder() const override { return true; }
};

class Document : public Responder, public WindowDelegate {
public:
    bool allowClose = true;
    bool windowShouldClose(Window*) override { return allowClose; }
    // Refuses tag 1 and accepts other tags, so two items with the same action can be told apart by
    // validation alone.
    bool validateMenuItem(MenuItem* item) override { return item->tag() != 1; }
};

struct ChainFixture : ::testing::Test {
    void SetUp() override {
        window = make<Window>(Rect(50, 50, 200, 150));
        outer = make<View>(Rect(0, 0, 200, 150));
        inner = make<FocusView>(Rect(10, 10, 50, 50));
        window->contentView()->addSubview(outer.get());
        outer->addSubview(inner.get());
        window->setDelegate(&doc);
        // The extra reference keeps balanced retains and releases elsewhere from bringing the
        // count to zero on an object that is a plain member of the fixture.
        doc.retain();  // lives on the stack of the fixture
        inner->registerAction("copy", [this](Object*) { log.push_back("inner copy"); });
        outer->registerAction("paste", [this](Object*) { log.push_back("outer paste"); });
        outer->registerAction("copy", [this](Object*) { log.push_back("outer copy"); });
        doc.registerAction("save", [this](Object*) { log.push_back("document save"); });
        Application::shared().registerAction("about", [this](Object*) { log.push_back("app about"); });
        ASSERT_TRUE(window->makeFirstResponder(inner.get()));
        window->makeKeyWindow();
    }
    void TearDown() override {
        // The application outlives the fixture and this handler captures the fixture, so leaving
        // it registered would let a later "about" write into a destroyed log.
        Application::shared().unregisterAction("about");
        // Members are destroyed in reverse order, doc before window, so the window has to let go
        // of its delegate first.
        window->setDelegate(nullptr);
    }
    Ref<Window> window;
    Ref<View> outer, inner;
    Document doc;
    std::vector<std::string> log;
};

TEST_F(ChainFixture, ActionReachesFirstResponderThatAnswersIt) {
    Application& app = Application::shared();
    ASSERT_EQ(app.keyWindow(), window.get());
    EXPECT_TRUE(app.sendAction("copy", nullptr, nullptr));
    EXPECT_TRUE(app.sendAction("paste", nullptr, nullptr));
    EXPECT_TRUE(app.sendAction("save", nullptr, nullptr));
    EXPECT_TRUE(app.sendAction("about", nullptr, nullptr));
    EXPECT_FALSE(app.sendAction("noSuchAction", nullptr, nullptr));
    // "copy" is logged once although outer registers it too: the search stops at the first answer.
    // The unknown action adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"inner copy", "outer paste", "document save", "app about"}));
    EXPECT_EQ(app.targetForActionFromKeyWindow("performClose"), window.get());
}

TEST_F(ChainFixture, TryToPerformStartsWhereItIsSent) {
    EXPECT_TRUE(outer->tryToPerform("copy", nullptr));  // outer's own, not inner's
    EXPECT_TRUE(inner->tryToPerform("save", nullptr));
    EXPECT_FALSE(inner->tryToPerform("nothing", nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"outer copy", "document save"}));
}

TEST_F(ChainFixture, ValidationAsksTheTargetAndDisablesUnansweredItems) {
    Application& app = Application::shared();
    auto save = make<MenuItem>("Save", "save");
    auto saveLocked = make<MenuItem>("Save", "save");
    saveLocked->setTag(1);
    auto none = make<MenuItem>("Nothing", "noSuchAction");
    EXPECT_TRUE(app.validate(save.get()));
    EXPECT_FALSE(app.validate(saveLocked.get()));
    // validate stores its answer in the item as well as returning it.
    EXPECT_FALSE(saveLocked->isEnabled());
    EXPECT_FALSE(app.validate(none.get()));
    EXPECT_FALSE(none->isEnabled());
}

TEST_F(ChainFixture, FirstResponderAndCloseFollowTheirRules) {
    auto plain = make<View>(Rect(0, 0, 5, 5));
    outer->addSubview(plain.get());
    EXPECT_FALSE(window->makeFirstResponder(plain.get()));
    // The refusal still costs inner its place: the window itself takes over as first responder.
    EXPECT_EQ(window->firstResponder(), window.get());
    ASSERT_TRUE(window->makeFirstResponder(inner.get()));
    inner->removeFromSuperview();  // a view that leaves the window is no longer its first responder
    EXPECT_EQ(window->firstResponder(), window.get());

    window->orderFront();
    // A delegate that says no makes close return false and leaves the window on screen; the same
    // window then closes once the delegate agrees.
    doc.allowClose = false;
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    doc.allowClose = true;
    EXPECT_TRUE(Application::shared().sendAction("performClose", window.get(), nullptr));
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
