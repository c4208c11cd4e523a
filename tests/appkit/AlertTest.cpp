// Alerts answer through the hook without showing anything.
#include <gtest/gtest.h>

#include "platform/appkit/Alert.h"

using namespace kit;

TEST(Alert, HookSeesTheRequestAndAnswersTheButton) {
    AlertRequest seen;
    setAlertHook([&](const AlertRequest& r) {
        seen = r;
        return int(AlertOtherReturn);
    });
    EXPECT_EQ(runAlert("Save", "Save changes to Untitled_1.pellum?", "Save", "Don't Save", "Cancel"), AlertOtherReturn);
    EXPECT_EQ(seen.message, "Save changes to Untitled_1.pellum?");
    EXPECT_EQ(seen.alternateButton, "Don't Save");
    runAlert("Error", "Couldn't open the file.");
    EXPECT_EQ(seen.defaultButton, "OK");  // no default button given
    EXPECT_TRUE(seen.otherButton.empty());
    setAlertHook(nullptr);
    // Headless, without a hook, the default button answers.
    EXPECT_EQ(runAlert("Error", "Nobody is looking."), AlertDefaultReturn);
}
