#include "platform/foundation/Task.h"

#include <sys/resource.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <cstring>

namespace kit {

struct Task::Impl {
    std::string program;
    std::vector<std::string> arguments;
    std::string input;
    bool hasInput = false;
    std::size_t memoryLimit = 0;
    std::string folder;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string path;
    std::string out, err, error;
    bool started = false, finished = false, normal = false, timedOut = false;
    int status = -1;
    QProcess process;

    void collect() {
        out += process.readAllStandardOutput().toStdString();
        err += process.readAllStandardError().toStdString();
    }
};

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st;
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
        d->process.waitForFinished(5000);
    }
}

void Task::setStandardInput(std::string text) {
    d->input = std::move(text);
    d->hasInput = true;
}

void Task::setMemoryLimit(std::size_t bytes) { d->memoryLimit = bytes; }

void Task::setCurrentDirectoryPath(std::string folder) { d->folder = std::move(folder); }

void Task::setEnvironmentValue(const std::string& name, const std::string& value) {
    d->environment.emplace_back(name, value);
}

std::string Task::findProgram(std::string_view name) {
    if (name.empty()) return {};
    std::string n(name);
    if (n.find('/') != std::string::npos) return isExecutableFile(n) ? n : std::string();
    const char* env = std::getenv("PATH");
    std::string_view paths = env ? env : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        std::size_t colon = paths.find(':');
        std::string dir(paths.substr(0, colon));
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + n;
        if (isExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) break;
        paths.remove_prefix(colon + 1);
    }
    return {};
}

bool Task::launch() {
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : d->environment) env.insert(qs(name), qs(value));
        d->process.setProcessEnvironment(env);
    }
    if (const rlim_t limit = rlim_t(d->memoryLimit)) {
        // In the child, before the program starts.
        d->process.setChildProcessModifier([limit] {
            struct rlimit r{limit, limit};
            ::setrlimit(RLIMIT_AS, &r);
        });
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
    d->process.closeWriteChannel();
    return true;
}

bool Task::waitUntilExit(int timeoutMs) {
    if (!d->started) return false;
    if (d->finished) return true;
    bool done = d->process.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs);
    if (!done && d->process.state() != QProcess::NotRunning) {
        d->process.kill();
        d->process.waitForFinished(5000);
        d->timedOut = true;
        d->error = "program did not finish in time: " + d->program;
    }
    d->collect();
    d->finished = d->process.state() == QProcess::NotRunning;
    if (d->finished) {
        d->normal = !d->timedOut && d->process.exitStatus() == QProcess::NormalExit;
        d->status = d->normal ? d->process.exitCode() : -1;
    }
    return done && !d->timedOut;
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
