/*
 * Writes a headline and a backtrace to standard error when a fatal signal or an uncaught exception
 * arrives. Set-up first formats one headline for each signal number and then installs the
 * handlers, so that the signal path has only finished bytes to write. That path restores the
 * default actions and raises the signal again, which ends the process. The exception path may
 * build strings, arms the handlers again after the backtrace and can show an alert. Both share the
 * state kept at file level here.
 */
#include "app/ZNError.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "platform/appkit/Alert.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

struct SignalRow {
    int number;  // this system's number; -1 when the system has no such signal
    // Rows with false only supply a description; their signals keep whatever action they have.
    bool installed;
    const char* description;
};

// By name: the numbers of the table are another system's.
const SignalRow signalTable[] = {
    {SIGHUP, false, "hangup"},
    {SIGINT, false, "interrupt"},
    {SIGQUIT, true, "quit"},
    {SIGILL, true, "illegal instruction"},
    {SIGTRAP, true, "trace trap"},
    {SIGABRT, true, "IOT instruction"},
    {-1, true, "EMT instruction"},
    {SIGFPE, true, "floating point exception"},
    {SIGKILL, true, "kill"},
    {SIGBUS, true, "bus error"},
    {SIGABRT, true, "abort"},
    {SIGSEGV, true, "segmentation violation"},
    {SIGSYS, true, "bad arg to syscall"},
    {SIGPIPE, false, "write to pipe with noone to read it"},
    {SIGALRM, false, "alarm clock"},
    {SIGTERM, false, "software termination signal"},
    {SIGURG, false, "urgent condition present on socket"},
    {SIGSTOP, false, "stop"},
    {SIGTSTP, false, "stop from keyboard"},
    {SIGCONT, false, "continue after stop"},
    {SIGCHLD, false, "child status changed"},
    {SIGTTIN, false, "b'ground read attempted from control terminal"},
    {SIGTTOU, false, "b'ground write attempted to control terminal"},
    {SIGIO, false, "i/o is possible on a descriptor"},
    {SIGXCPU, false, "cpu time limit exceeded"},
    {SIGXFSZ, false, "file size limit exceeded"},
    {SIGVTALRM, false, "virtual time alarm"},
    {SIGPROF, false, "profiling time alarm"},
    {SIGWINCH, false, "window size change"},
    {SIGUSR1, false, "User defined signal 1"},
    {SIGUSR2, false, "User defined signal 2"},
};

// Headlines are indexed by signal number, 0 to 64; other numbers get the fallback text.
constexpr int maxSignal = 65;
constexpr int maxFrames = 50;

// Headlines made before any signal comes, so the handler only copies bytes.
char headlines[maxSignal][256];
bool headlinesReady = false;

std::string title_, body_, button_;
bool haveTitle = false;
bool all = false;
bool uncaught = false;
// Set while an exception report is under way, including the time its alert is open.
volatile sig_atomic_t isReporting_ = 0;
volatile sig_atomic_t ignoreCrashes_ = 0;
std::terminate_handler oldHandler = nullptr;
// _Exit skips static destructors and atexit functions, which may not be fit to run after an
// internal error.
void (*exitFunction_)(int) = [](int status) { std::_Exit(status); };

// write may take only part of the bytes, so the rest is offered again. On failure it gives up, as
// there is nowhere left to report to.
void writeAll(const char* text, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(STDERR_FILENO, text, n);
        if (w <= 0) return;
        text += w;
        n -= size_t(w);
    }
}

void writeText(const char* text) { writeAll(text, std::strlen(text)); }

// "0x%06lx" without the C library.
void writeHex(unsigned long value) {
    char buf[2 + 2 * sizeof(unsigned long) + 1];
    char digits[2 * sizeof(unsigned long)];
    // Digits come out lowest first, are padded to six and then copied backwards: 0x1a2b is
    // gathered as "b2a100" and written as "0x001a2b". The loop runs at least once, so 0 still
    // gives a digit.
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    while (n < 6) digits[n++] = '0';
    int k = 0;
    buf[k++] = '0';
    buf[k++] = 'x';
    while (n > 0) buf[k++] = digits[--n];
    writeAll(buf, size_t(k));
}

void prepareHeadlines() {
    for (int i = 0; i < maxSignal; ++i)
        std::snprintf(headlines[i], sizeof headlines[i], "Caught signal #%d \"%s\"", i, ZNError::signalDescription(i));
    // The first call of backtrace loads its unwinder; do it here, not in a handler.
    void* frames[2];
    ::backtrace(frames, 2);
    headlinesReady = true;
}

void setHandlerFor(int number, ZNError::SignalHandler handler) {
    // Passes over the table row that has no signal on this system, marked -1.
    if (number <= 0) return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Without SA_NODEFER the signal would stay blocked inside its own handler, and the raise at
    // the end of handle_signal would have to wait until the handler returned.
    action.sa_flags = SA_NODEFER;
    ::sigaction(number, &action, nullptr);  // SIGKILL is refused; ignored
}

// The exception is thrown again only to learn its type. With catch-all on it counts as already
// reported by ZNError::raise, so no second report is made. There may be no current exception at
// all, as when terminate is called directly.
void handleUncaught() {
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            if (!all) ZNError::reportException(e);
        } catch (...) {
            if (!all) ZNError::reportException("unknown exception", "");
        }
    }
    // An exception that reaches terminate cannot be resumed: end without a second
    // report of the abort.
    ZNError::stopHandlingCrashes();
    std::abort();
}

}  // namespace

extern "C" void handle_signal(int number) {
    // Falls back when the number lies outside the array or the headlines have not been made yet.
    const char* text = (number >= 0 && number < maxSignal && headlinesReady) ? headlines[number] : nullptr;
    char fallback[64] = "Caught signal #? \"Unrecognized Signal\"";
    ZNError::dumpBacktrace(text ? text : fallback);
    // printBacktrace restored the default actions: raise again so the exit status
    // says the program crashed.
    ::raise(number);
}

// The first matching row wins, so SIGABRT, which is listed twice, reads "IOT instruction". The
// test for a positive number keeps -1 from matching the row without a signal.
const char* ZNError::signalDescription(int number) {
    for (const auto& row : signalTable)
        if (row.number == number && number > 0) return row.description;
    return "Unrecognized Signal";
}

bool ZNError::isInstalledSignal(int number) {
    for (const auto& row : signalTable)
        if (row.number == number && row.installed) return true;
    return false;
}

void ZNError::setExceptionMessages(const std::string& title, const std::string& message,
                                   const std::string& button) {
    title_ = title;
    body_ = message;
    button_ = button;
    // An empty title switches the alert off; the written report stays.
    haveTitle = !title.empty();
}

void ZNError::catchAllExceptions(bool flag) { all = flag; }
bool ZNError::catchesAllExceptions() { return all; }

void ZNError::catchUncaughtExceptions(bool flag) {
    uncaught = flag;
    std::terminate_handler previous = std::set_terminate(handleUncaught);
    if (previous != handleUncaught && !oldHandler) oldHandler = previous;
}

void ZNError::setSignalHandler(SignalHandler handler) {
    for (const auto& row : signalTable)
        if (row.installed) setHandlerFor(row.number, handler);
}

void ZNError::setup() {
    // Headlines come before the handlers, so a signal arriving right after installation finds them
    // ready.
    if (!headlinesReady) prepareHeadlines();
    setSignalHandler(handle_signal);
    catchUncaughtExceptions(true);
    catchAllExceptions(true);
    ignoreCrashes_ = 0;
}

void ZNError::resumeHandlingCrashes() {
    if (!headlinesReady) prepareHeadlines();
    setSignalHandler(handle_signal);
    ignoreCrashes_ = 0;
}

void ZNError::stopHandlingCrashes() {
    // Goes back to the system's default actions, not to handlers that were in place before.
    setSignalHandler(SIG_DFL);
    ignoreCrashes_ = 1;
}

bool ZNError::ignoreCrashes() { return ignoreCrashes_ != 0; }
bool ZNError::isReporting() { return isReporting_ != 0; }

void ZNError::dumpBacktrace(const char* text) {
    writeText("\n\n");
    writeText(text);
    writeText("\n");
    writeText("Here is the backtrace:\n");
    printBacktrace();
}

void ZNError::printBacktrace() {
    // Comes first so that a crash while walking a damaged stack ends the process instead of
    // entering the handler again.
    stopHandlingCrashes();
    // One more than the limit, because frame 0 is skipped below.
    void* frames[maxFrames + 1];
    int n = ::backtrace(frames, maxFrames + 1);
    // Frame 0 is printBacktrace itself: start at its caller.
    for (int i = 1; i < n; ++i) {
        writeText("function (");
        writeHex(reinterpret_cast<unsigned long>(frames[i]));
        writeText(") ");
        ::backtrace_symbols_fd(&frames[i], 1, STDERR_FILENO);
    }
}

// For reports after which the program goes on. handle_signal goes through dumpBacktrace instead,
// which leaves the default actions in place for its raise.
void ZNError::backtrace() {
    printBacktrace();
    resumeHandlingCrashes();
}

void ZNError::reportException(const std::exception& e) {
    // Gives the dynamic type as the compiler encodes it; GCC and Clang name std::runtime_error
    // "St13runtime_error".
    reportException(typeid(e).name(), e.what());
}

void ZNError::reportException(const std::string& name, const std::string& description) {
    // An exception reported while the alert is open is dropped, so alerts cannot pile up.
    if (isReporting_) return;
    std::string headline = "\nCaught Exception: " + name + " -- " + description + "\n\n";
    writeText(headline.c_str());
    isReporting_ = 1;
    backtrace();
    writeText("\n");
    if (haveTitle) {
        int answer = kit::runAlert(title_, body_, button_, kit::localized("tamberLib", "Exit"));
        // A replaced exit function may return; the report then finishes as usual and clears the
        // flag.
        if (answer == kit::AlertAlternateReturn) exitFunction_(0);
    }
    isReporting_ = 0;
}

void ZNError::setExitFunction(void (*exitFunction)(int)) {
    // Null brings back the default.
    exitFunction_ = exitFunction ? exitFunction : [](int status) { std::_Exit(status); };
}

void ZNError::configureForApplication() {
    setExceptionMessages(kit::localized("Pellum", "Program Error"),
                         kit::localized("Pellum",
                                        "An internal error occurred. Please save your work under a new name "
                                        "and report the problem to support@pellum.org."),
                         kit::localized("tamberLib", "OK"));
    setup();
    // Has to follow setup, which turns catch-all on.
    catchAllExceptions(false);
    catchUncaughtExceptions(true);
}

}  // namespace pellum
