/*
 * Runs real programs through Task and checks what comes back: output, error text, exit status and
 * the reason for a failure. A task is set up first, with its folder, input, output file or limits,
 * and then either run in one call or launched and waited for. Results are read after that. The
 * programs are common command-line tools, so the tests need them on the search path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Task.h"

namespace fs = std::filesystem;
using kit::Task;

namespace {

TEST(Task, ArgumentsReachTheProgramLiterally) {
    std::string t = (fs::temp_directory_path() / "pellum-task-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, which is why t is a mutable string
    // passed by data().
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    const std::vector<std::string> args = {
        "$(touch x)", "`touch y`", "a b; touch z", "*", "'q' \"r\"", "|&>w", ""};
    // printf repeats its format for each further argument, so every argument gets a line and
    // brackets of its own, and the empty one shows as "[]".
    std::vector<std::string> printfArgs = {"[%s]\n"};
    printfArgs.insert(printfArgs.end(), args.begin(), args.end());
    Task task("printf", printfArgs);
    // Had a shell seen the arguments, its touch commands would have left files here, and the
    // folder must be empty at the end.
    task.setCurrentDirectoryPath(t);
    ASSERT_TRUE(task.run()) << task.error();
    std::string expected;
    for (const auto& a : args) expected += "[" + a + "]\n";
    EXPECT_EQ(task.standardOutput(), expected);
    EXPECT_EQ(task.terminationStatus(), 0);

    Task echo("echo", {"$(touch x)"});
    echo.setCurrentDirectoryPath(t);
    ASSERT_TRUE(echo.run());
    EXPECT_EQ(echo.standardOutput(), "$(touch x)\n");
    EXPECT_TRUE(fs::is_empty(t));  // nothing was run by a shell
    fs::remove_all(t);
}

TEST(Task, MissingProgramIsAClearError) {
    for (std::string name : {"pellum-no-such-program", "/no/such/folder/prog"}) {
        Task task(name, {"x"});
        EXPECT_FALSE(task.launch());
        EXPECT_EQ(task.error(), "program not found: " + name);
        // Waiting after a failed launch returns false at once, and the status stays at -1, as no
        // child ever ran.
        EXPECT_FALSE(task.waitUntilExit());
        EXPECT_EQ(task.terminationStatus(), -1);
        EXPECT_FALSE(task.exitedNormally());
    }
    Task empty("");
    EXPECT_FALSE(empty.run());
    EXPECT_EQ(empty.error(), "program not found: ");
}

TEST(Task, ExitStatusAndStandardError) {
    Task task("sh", {"-c", "echo out; echo err >&2; exit 3"});
    // run() tells that the program ran to its end, not that it succeeded, so an exit status of 3
    // still gives true.
    ASSERT_TRUE(task.run());
    EXPECT_TRUE(task.exitedNormally());
    EXPECT_EQ(task.terminationStatus(), 3);
    EXPECT_EQ(task.standardOutput(), "out\n");
    EXPECT_EQ(task.standardError(), "err\n");
    EXPECT_EQ(task.launchPath(), Task::findProgram("sh"));
    EXPECT_EQ(task.launchPath().front(), '/');

    // $$ is the shell's own process number, so the shell ends by a signal. There is no exit status
    // then, hence -1.
    Task killed("sh", {"-c", "kill -9 $$"});
    ASSERT_TRUE(killed.run());
    EXPECT_FALSE(killed.exitedNormally());
    EXPECT_EQ(killed.terminationStatus(), -1);
}

TEST(Task, StandardInputIsPassedByteExact) {
    std::string input;
    for (int i = 0; i < 300000; ++i)
        input += static_cast<char>(i * 7);  // NULs included, beyond a pipe's buffer
    Task cat("cat");
    cat.setStandardInput(input);
    // cat writes while it still reads. Input and output must be served in turn, or both pipes
    // would fill and each side would wait for the other.
    ASSERT_TRUE(cat.run()) << cat.error();
    EXPECT_EQ(cat.standardOutput(), input);

    Task noInput("cat");  // reads end of file at once instead of waiting
    ASSERT_TRUE(noInput.run(5000));
    EXPECT_EQ(noInput.standardOutput(), "");
}

TEST(Task, TimeoutKillsTheProgram) {
    Task task("sleep", {"30"});
    ASSERT_TRUE(task.launch());
    EXPECT_TRUE(task.isRunning());
    // The wait gives up long before the sleep ends and also ends the child, so the task no longer
    // runs when it returns.
    EXPECT_FALSE(task.waitUntilExit(200));
    EXPECT_TRUE(task.timedOut());
    EXPECT_FALSE(task.isRunning());
    EXPECT_FALSE(task.exitedNormally());
    EXPECT_NE(task.error().find("did not finish in time"), std::string::npos);
}

// Output to a file is read back up to its cap; a program that writes without end is
// stopped there, and one that writes little is read whole.
TEST(Task, OutputToAFileStopsAtItsCap) {
    // The process number keeps test programs that run at the same time out of each other's folder.
    const std::string folder = ::testing::TempDir() + "task-output-" + std::to_string(::getpid());
    fs::create_directories(folder);
    Task endless("yes");
    endless.setStandardOutputFile(folder + "/yes", 1 << 20);
    // yes never ends by itself, so the cap of 1,048,576 bytes stops it. That makes run() false,
    // yet timedOut() stays false, which tells the two causes apart.
    EXPECT_FALSE(endless.run(20000));
    EXPECT_FALSE(endless.timedOut());
    EXPECT_TRUE(endless.outputWasCut());
    EXPECT_EQ(endless.standardOutput().size(), std::size_t(1) << 20);
    EXPECT_EQ(endless.standardOutput().substr(0, 4), "y\ny\n");
    Task small("sh", {"-c", "echo hello; echo oops >&2"});
    small.setStandardOutputFile(folder + "/small", 1 << 20);
    ASSERT_TRUE(small.run(20000)) << small.error();
    EXPECT_FALSE(small.outputWasCut());
    EXPECT_EQ(small.standardOutput(), "hello\n");
    // Only standard output goes to the file; error text is still gathered apart from it.
    EXPECT_EQ(small.standardError(), "oops\n");
    fs::remove_all(folder);
}

// The address-space limit holds in the child: a 200 MB buffer cannot be had under 100 MB.
TEST(Task, TheAddressSpaceLimitHoldsInTheChild) {
    // bs=200M makes dd ask for the whole block as one buffer.
    const std::vector<std::string> bigBuffer = {"if=/dev/zero", "of=/dev/null", "bs=200M", "count=1"};
    Task limited("dd", bigBuffer);
    limited.setAddressSpaceLimit(std::uint64_t(100) << 20);
    ASSERT_TRUE(limited.run(20000)) << limited.error();
    EXPECT_NE(limited.terminationStatus(), 0);
    // The same command without a limit must succeed, which shows that the limit caused the failure
    // above and did not stay on the parent.
    Task free("dd", bigBuffer);
    ASSERT_TRUE(free.run(20000)) << free.error();
    EXPECT_EQ(free.terminationStatus(), 0) << free.standardError();
}

}  // namespace
