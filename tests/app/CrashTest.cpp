// The crash reporter: fatal signals are reported with a backtrace and still end the
// process with the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>

#include "app/ZNError.h"
#include "platform/appkit/Alert.h"

namespace pellum {
namespace {

// A description does not mean that the reporter handles the signal: SIGUSR1 has a text but is not
// among the installed ones.
TEST(CrashReporter, SignalDescriptionsByName) {
    EXPECT_STREQ(ZNError::signalDescription(SIGABRT), "IOT instruction");
    EXPECT_STREQ(ZNError::signalDescription(SIGSEGV), "segmentation violation");
    EXPECT_STREQ(ZNError::signalDescription(SIGBUS), "bus error");
    EXPECT_STREQ(ZNError::signalDescription(SIGUSR1), "User defined signal 1");
    EXPECT_STREQ(ZNError::signalDescription(SIGUSR2), "User defined signal 2");
    EXPECT_STREQ(ZNError::signalDescription(0), "Unrecognized Signal");
    EXPECT_TRUE(ZNError::isInstalledSignal(SIGSEGV));
    EXPECT_TRUE(ZNError::isInstalledSignal(SIGBUS));
    EXPECT_FALSE(ZNError::isInstalledSignal(SIGTERM));
    EXPECT_FALSE(ZNError::isInstalledSignal(SIGUSR1));
}

TEST(CrashReporterDeathTest, SegmentationFaultIsReportedAndEndsWithTheSignal) {
    // The threadsafe style starts the test program anew for the child instead of only forking, so
    // handlers installed there meet a fresh process and never reach this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child has to die of the signal itself; a handler that reported and then called exit()
    // would fail here. The text is a regular expression matched against stderr, hence the escaped
    // parenthesis. 11 is the Linux number of SIGSEGV.
    EXPECT_EXIT(
        {
            ZNError::setup();
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "Caught signal #11 \"segmentation violation\"\nHere is the backtrace:\nfunction \\(0x");
}

TEST(CrashReporterDeathTest, AbortIsReportedAsIOT) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZNError::setup();
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "Caught signal #6 \"IOT instruction\"");
}

TEST(CrashReporterDeathTest, UncaughtExceptionWithoutTitleIsLoggedWithoutAlert) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ZNError::setExceptionMessages("", "", "");
            ZNError::setup();
            ZNError::catchAllExceptions(false);
            kit::setAlertHook([](const kit::AlertRequest&) -> int { std::abort(); });
            // Nothing catches it: the exception reaches std::terminate.
            [] {
                // gtest itself catches exceptions that leave a death test statement. On a thread
                // of its own the exception leaves the thread function, and C++ then calls
                // std::terminate.
                std::thread([] { throw std::runtime_error("lost file"); }).join();
            }();
        },
        "Caught Exception: .* -- lost file");
}

TEST(CrashReporter, CaughtExceptionReportedOnlyWithCatchAll) {
    int alerts = 0;
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        ++alerts;
        EXPECT_EQ(r.title, "Program Error");
        EXPECT_EQ(r.alternateButton, "Exit");
        return int(kit::AlertDefaultReturn);
    });
    ZNError::setExceptionMessages("Program Error", "message", "OK");
    ZNError::catchAllExceptions(false);
    // raise() throws in both modes, and the test swallows it. What differs is the alert: none with
    // catch-all off, one with it on.
    try {
        ZNError::raise(std::runtime_error("quiet"));
    } catch (const std::exception&) {
    }
    EXPECT_EQ(alerts, 0);
    ZNError::catchAllExceptions(true);
    testing::internal::CaptureStderr();
    try {
        ZNError::raise(std::runtime_error("loud"));
    } catch (const std::exception&) {
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(alerts, 1);
    EXPECT_NE(log.find("-- loud"), std::string::npos);
    EXPECT_FALSE(ZNError::isReporting());
    EXPECT_FALSE(ZNError::ignoreCrashes());
    // These settings belong to the whole process, so they are reset for later tests. The alert
    // hook refers to the local counter and must be gone before the function returns.
    ZNError::catchAllExceptions(false);
    ZNError::stopHandlingCrashes();
    ZNError::setExceptionMessages("", "", "");
    kit::setAlertHook(nullptr);
}

}  // namespace
}  // namespace pellum
