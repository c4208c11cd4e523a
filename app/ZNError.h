// ZNError: the crash and exception reporter. Fatal signals and exceptions that nobody
// caught become a report in the log (standard error): a headline and a backtrace. For
// exceptions an alert follows whose second button, "Exit", ends the program.
// All operations are class-wide; the reporter is set up once at launch.
#pragma once

#include <exception>
#include <string>

namespace pellum {

class ZNError {
public:
    using SignalHandler = void (*)(int);

    // The alert texts of exception reports (none until set: no alert).
    static void setExceptionMessages(const std::string& title, const std::string& message,
                                     const std::string& button);
    // Report every exception when it is raised (raiseException), not only uncaught ones.
    static void catchAllExceptions(bool flag);
    // Installs the uncaught-exception handler (std::terminate).
    static void catchUncaughtExceptions(bool flag);
    static bool catchesAllExceptions();

    // Sets the handler for every signal of the table marked installed.
    static void setSignalHandler(SignalHandler handler);
    static void setup();
    static void resumeHandlingCrashes();
    static void stopHandlingCrashes();
    static bool ignoreCrashes();

    // The description of a signal number; "Unrecognized Signal" for none.
    static const char* signalDescription(int number);
    // Whether the reporter installs its handler for the signal.
    static bool isInstalledSignal(int number);

    // Logs the text as headline, then the backtrace.
    static void dumpBacktrace(const char* text);
    // Writes the backtrace of the caller to the log (async-signal-safe after setup);
    // restores the default signal actions first.
    static void printBacktrace();
    // printBacktrace, then resumeHandlingCrashes.
    static void backtrace();

    // The report of an exception: headline, backtrace, and with a title set the alert.
    static void reportException(const std::string& name, const std::string& description);
    static void reportException(const std::exception& e);
    static bool isReporting();
    // The raise hook: with catch-all on, reports the exception; then throws it.
    template <class E>
    [[noreturn]] static void raise(const E& e) {
        if (catchesAllExceptions()) reportException(e);
        throw e;
    }

    // What ends the process after "Exit" (tests replace it); std::_Exit(0) by default.
    static void setExitFunction(void (*exitFunction)(int));

    // Prepares the configuration the program uses at launch (title "Program Error",
    // button "OK", the support message), then setup; catch-all off, uncaught on.
    static void configureForApplication();
};

// The signal handler the reporter installs.
extern "C" void handle_signal(int number);

}  // namespace pellum
