#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/foundation/Task.h"

namespace fs = std::filesystem;
using kit::Task;

namespace {

TEST(Task, ArgumentsReachTheProgramLiterally) {
    std::string t = (fs::temp_directory_path() / "pellum-task-XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    const std::vector<std::string> args = {
        "$(touch x)", "`touch y`", "a b; touch z", "*", "'q' \"r\"", "|&>w", ""};
    std::vector<std::string> printfArgs = {"[%s]\n"};
    printfArgs.insert(printfArgs.end(), args.begin(), args.end());
    Task task("printf", printfArgs);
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
    ASSERT_TRUE(task.run());
    EXPECT_TRUE(task.exitedNormally());
    EXPECT_EQ(task.terminationStatus(), 3);
    EXPECT_EQ(task.standardOutput(), "out\n");
    EXPECT_EQ(task.standardError(), "err\n");
    EXPECT_EQ(task.launchPath(), Task::findProgram("sh"));
    EXPECT_EQ(task.launchPath().front(), '/');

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
    EXPECT_FALSE(task.waitUntilExit(200));
    EXPECT_TRUE(task.timedOut());
    EXPECT_FALSE(task.isRunning());
    EXPECT_FALSE(task.exitedNormally());
    EXPECT_NE(task.error().find("did not finish in time"), std::string::npos);
}

}  // namespace
