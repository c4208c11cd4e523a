// A child program started with an argument vector (never through a shell), its
// standard input given as text, its standard output and error read back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Task {
public:
    explicit Task(std::string program, std::vector<std::string> arguments = {});
    ~Task();  // a program still running is killed
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Written to the program's standard input, which is then closed. Without it the
    // program reads end of file at once.
    void setStandardInput(std::string text);
    void setCurrentDirectoryPath(std::string folder);
    // Sets one variable of the program's environment (the rest is inherited).
    void setEnvironmentValue(const std::string& name, const std::string& value);
    // The most address space the program may take (setrlimit RLIMIT_AS in the child); 0:
    // no limit of ours.
    void setAddressSpaceLimit(std::uint64_t bytes);
    // The program's standard output goes to the file (and its standard error beside it,
    // PATH.err) instead of memory; at most cap bytes of each are read back, and a program
    // whose output passes the cap is stopped.
    void setStandardOutputFile(std::string path, std::uint64_t cap);
    // The output passed its cap: what was read back is cut short.
    bool outputWasCut() const;

    // Starts the program: a name with a slash as it stands, a bare name looked up
    // in PATH. NO, with error(), when it is missing ("program not found: NAME") or
    // cannot be started.
    bool launch();
    // Waits for the end of the program, at most timeoutMs (negative: no limit). NO when
    // it did not end in time (it is then killed) or was never started.
    bool waitUntilExit(int timeoutMs = 30000);
    // launch, then waitUntilExit.
    bool run(int timeoutMs = 30000);
    bool isRunning() const;

    // The exit status; -1 while running, when never started or when ended by a signal.
    int terminationStatus() const;
    bool exitedNormally() const;
    bool timedOut() const;
    const std::string& standardOutput() const;
    const std::string& standardError() const;
    const std::string& error() const;
    // The program's path after the PATH lookup.
    const std::string& launchPath() const;

    // The executable file a bare name finds in PATH, or the name itself when it holds a
    // slash and names an executable; empty when there is none.
    static std::string findProgram(std::string_view name);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kit
