/*
 * Runs a child process through QProcess and keeps its settings, output and result in one Impl. The
 * setters only store values, so they must come before launch, which finds the program, hands the
 * settings to QProcess, starts the child, sends the input and closes the input channel.
 * waitUntilExit then waits, kills the child on a timeout or too much output, and collects the
 * output before it works out the status. Output is held in memory, or goes to two files whose
 * sizes are polled when an output file is set.
 */
#include "platform/foundation/Task.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {

struct Task::Impl {
    std::string program;
    std::vector<std::string> arguments;
    std::string input;
    bool hasInput = false;
    std::string folder;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string path;
    std::uint64_t addressSpace = 0;
    std::string outFile;
    std::uint64_t outCap = 0;
    // Set by the polling loop in waitUntilExit or by readCapped, whichever first sees output past
    // outCap.
    bool cut = false;
    std::string out, err, error;
    bool started = false, finished = false, normal = false, timedOut = false;
    int status = -1;
    QProcess process;

    void collect() {
        if (!outFile.empty()) {
            out = readCapped(outFile);
            err = readCapped(outFile + ".err");
            return;
        }
        // Reading from QProcess takes the bytes out of its buffer, so a repeated collect has to
        // append rather than assign.
        out += process.readAllStandardOutput().toStdString();
        err += process.readAllStandardError().toStdString();
    }
    std::string readCapped(const std::string& file) {
        std::string text;
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) return text;
        char chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            // Room left under the cap. With a cap of 100000 and a file of 150000 bytes, the first
            // chunk adds 65536, the second finds room for 34464, and cut is set. A file of exactly
            // cap bytes is read whole and is not cut.
            const std::size_t room = outCap > text.size() ? std::size_t(outCap - text.size()) : 0;
            text.append(chunk, std::min(n, room));
            if (n > room) {
                cut = true;
                break;
            }
        }
        std::fclose(f);
        return text;
    }
    bool outputPastCap() const {
        struct stat st;
        // Each file is measured against the cap by itself, not the sum of both. A file that does
        // not exist yet counts as not past it.
        for (const std::string& f : {outFile, outFile + ".err"})
            if (::stat(f.c_str(), &st) == 0 && std::uint64_t(st.st_size) > outCap) return true;
        return false;
    }
};

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st;
    // Directories usually carry execute permission too, so the regular file test is what keeps
    // them out.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

Task::Task(std::string program, std::vector<std::string> arguments) : d(std::make_unique<Impl>()) {
    d->program = std::move(program);
    d->arguments = std::move(arguments);
}

Task::~Task() {
    if (d->process.state() != QProcess::NotRunning) {
        d->process.kill();
        // Gives the killed child up to five seconds to be reaped before the QProcess is destroyed.
        d->process.waitForFinished(5000);
    }
}

void Task::setStandardInput(std::string text) {
    d->input = std::move(text);
    d->hasInput = true;
}

void Task::setCurrentDirectoryPath(std::string folder) { d->folder = std::move(folder); }

void Task::setAddressSpaceLimit(std::uint64_t bytes) { d->addressSpace = bytes; }

void Task::setStandardOutputFile(std::string path, std::uint64_t cap) {
    d->outFile = std::move(path);
    d->outCap = cap;
}

bool Task::outputWasCut() const { return d->cut; }

void Task::setEnvironmentValue(const std::string& name, const std::string& value) {
    d->environment.emplace_back(name, value);
}

std::string Task::findProgram(std::string_view name) {
    if (name.empty()) return {};
    std::string n(name);
    if (n.find('/') != std::string::npos) return isExecutableFile(n) ? n : std::string();
    const char* env = std::getenv("PATH");
    // The fallback list is used only when PATH is unset; a PATH that is set but empty is searched
    // as one empty entry.
    std::string_view paths = env ? env : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        std::size_t colon = paths.find(':');
        std::string dir(paths.substr(0, colon));
        // An empty PATH entry means the current folder, so "/usr/bin::/bin" looks in "/usr/bin",
        // "." and "/bin" in that order.
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + n;
        if (isExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) break;
        paths.remove_prefix(colon + 1);
    }
    return {};
}

bool Task::launch() {
    // started is set only after a successful start, so a launch that failed may be tried again,
    // but a Task runs at most one program.
    if (d->started) {
        d->error = "program already started: " + d->program;
        return false;
    }
    d->path = findProgram(d->program);
    if (d->path.empty()) {
        d->error = "program not found: " + d->program;
        return false;
    }
    QStringList args;
    for (const std::string& a : d->arguments) args << qs(a);
    if (!d->folder.empty()) d->process.setWorkingDirectory(qs(d->folder));
    if (!d->environment.empty()) {
        // Starts from a copy of this process's environment, because setProcessEnvironment replaces
        // the whole set. For a name set twice the later value wins.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : d->environment) env.insert(qs(name), qs(value));
        d->process.setProcessEnvironment(env);
    }
    if (d->addressSpace > 0) {
        const rlim_t limit = rlim_t(d->addressSpace);
        // Runs in the child between fork and exec, so it may make only async-signal-safe calls
        // such as setrlimit. The limit is captured by value and does not touch the Task. Soft and
        // hard limit are the same, which keeps an ordinary program from raising its own soft limit
        // again.
        d->process.setChildProcessModifier([limit] {
            struct rlimit r = {limit, limit};
            ::setrlimit(RLIMIT_AS, &r);
        });
    }
    if (!d->outFile.empty()) {
        d->process.setStandardOutputFile(qs(d->outFile));
        d->process.setStandardErrorFile(qs(d->outFile + ".err"));
    }
    d->process.setProgram(qs(d->path));
    d->process.setArguments(args);
    d->process.start(QIODevice::ReadWrite);
    if (!d->process.waitForStarted(30000)) {
        d->error = "program cannot be started: " + d->program + " (" +
                   d->process.errorString().toStdString() + ")";
        return false;
    }
    d->started = true;
    if (d->hasInput && !d->input.empty())
        d->process.write(d->input.data(), static_cast<qint64>(d->input.size()));
    // QProcess closes the channel only once the queued input is written, so nothing is lost here.
    // Without this call a program that reads to end of file would wait forever.
    d->process.closeWriteChannel();
    return true;
}

bool Task::waitUntilExit(int timeoutMs) {
    if (!d->started) return false;
    if (d->finished) return true;
    bool done = false;
    if (d->outFile.empty()) {
        done = d->process.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs);
    } else {
        // Output to a file: looked at as it grows, and stopped past the cap.
        QElapsedTimer clock;
        clock.start();
        // Waits in slices of 50 ms so that file sizes and the clock are checked between them; the
        // timeout can therefore be overrun by about one slice.
        while (!(done = d->process.waitForFinished(50))) {
            if (d->process.state() == QProcess::NotRunning) break;
            if (d->outputPastCap()) {
                d->cut = true;
                break;
            }
            if (timeoutMs >= 0 && clock.elapsed() >= timeoutMs) break;
        }
        // waitForFinished also returns false for a process that has already ended, so the state
        // decides whether this was a normal end.
        if (!done && !d->cut && d->process.state() == QProcess::NotRunning) done = true;
        if (d->cut && d->process.state() != QProcess::NotRunning) {
            d->process.kill();
            d->process.waitForFinished(5000);
            d->error = "program's output passed its limit: " + d->program;
        }
    }
    if (!done && !d->cut && d->process.state() != QProcess::NotRunning) {
        d->process.kill();
        d->process.waitForFinished(5000);
        d->timedOut = true;
        d->error = "program did not finish in time: " + d->program;
    }
    // Has to come before the return value is worked out: a program that ended between two polls
    // may have left more than outCap bytes, and then readCapped is what sets cut.
    d->collect();
    d->finished = d->process.state() == QProcess::NotRunning;
    if (d->finished) {
        // A child killed for passing the cap has a crash exit status, so it also ends up with -1.
        d->normal = !d->timedOut && d->process.exitStatus() == QProcess::NormalExit;
        d->status = d->normal ? d->process.exitCode() : -1;
    }
    return done && !d->timedOut && !d->cut;
}

bool Task::run(int timeoutMs) { return launch() && waitUntilExit(timeoutMs); }

bool Task::isRunning() const { return d->process.state() != QProcess::NotRunning; }
int Task::terminationStatus() const { return d->status; }
bool Task::exitedNormally() const { return d->finished && d->normal; }
bool Task::timedOut() const { return d->timedOut; }
const std::string& Task::standardOutput() const { return d->out; }
const std::string& Task::standardError() const { return d->err; }
const std::string& Task::error() const { return d->error; }
const std::string& Task::launchPath() const { return d->path; }

}  // namespace kit
