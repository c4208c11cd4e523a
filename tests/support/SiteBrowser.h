// Exported sites in a real browser: a loopback server that serves one folder and logs every
// request, chromium-headless-shell dumping the DOM it built, and a crawl from an entry page
// through every page it leads to. Link with Qt6::Network.
#pragma once

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Task.h"

namespace pellum::test {

// Serves the files of one folder on 127.0.0.1 from a thread of its own; logs each request
// with its status.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string root) : root_(std::move(root)) {
        context_ = new QObject;
        context_->moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            context_,
            [this] {
                server_ = new QTcpServer(context_);
                server_->listen(QHostAddress::LocalHost, 0);
                port_ = server_->serverPort();
                QObject::connect(server_, &QTcpServer::newConnection, context_, [this] {
                    while (QTcpSocket* s = server_->nextPendingConnection()) {
                        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                    }
                });
            },
            Qt::BlockingQueuedConnection);
    }
    ~LoopbackServer() {
        QMetaObject::invokeMethod(
            context_, [this] { delete context_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    quint16 port() const { return port_; }
    std::vector<std::pair<std::string, int>> log() {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }

private:
    void serve(QTcpSocket* s) {
        QByteArray request = s->property("request").toByteArray() + s->readAll();
        s->setProperty("request", request);
        if (!request.contains("\r\n\r\n")) return;
        QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        std::string path =
            line.size() > 1 ? QUrl::fromPercentEncoding(line[1].split('?')[0]).toStdString() : "";
        int status = 404;
        QByteArray body;
        std::error_code ec;
        if (path.find("..") == std::string::npos && std::filesystem::is_regular_file(root_ + path, ec)) {
            kit::Bytes b = kit::readFile(root_ + path);
            body = QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
            status = 200;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            log_.push_back({path, status});
        }
        QByteArray head = "HTTP/1.1 " + QByteArray(status == 200 ? "200 OK" : "404 Not Found") +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n";
        if (path.size() > 5 && path.compare(path.size() - 5, 5, ".html") == 0)
            head += "Content-Type: text/html\r\n";
        s->write(head + "\r\n" + body);
        s->disconnectFromHost();
    }

    std::string root_;
    QThread thread_;
    QObject* context_ = nullptr;
    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
    std::mutex mutex_;
    std::vector<std::pair<std::string, int>> log_;
};

// The headless browser, or empty when none is installed.
inline std::string browserProgram() {
    for (const char* name : {"chromium-headless-shell", "chromium"})
        if (std::string p = kit::Task::findProgram(name); !p.empty()) return p;
    return {};
}

// The DOM of the page as the browser built it, with its profile in `profile`.
inline std::string dumpDom(const std::string& program, const std::string& profile, const std::string& url) {
    kit::Task task(program, {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                             "--user-data-dir=" + profile, "--dump-dom", url});
    EXPECT_TRUE(task.run(60000)) << task.error();
    return task.standardOutput();
}

struct SiteCrawl {
    std::map<std::string, std::string> doms;  // by page, relative to the site's folder
    std::vector<std::pair<std::string, int>> requests;
    // The site's own files that the pages name (HREF, SRC, BACKGROUND), each once.
    std::set<std::string> named;
    bool requested(const std::string& prefix) const {
        for (const auto& r : requests)
            if (r.first.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

// Loads the entry page and every page it leads to from a loopback server; each internal
// HREF, SRC and BACKGROUND must be a file of the site, and no request may fail.
inline SiteCrawl crawlSite(const std::string& program, const std::string& profile, const std::string& folder,
                           const std::string& entry) {
    SiteCrawl crawl;
    LoopbackServer server(folder);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    std::deque<std::string> queue{entry};
    std::set<std::string> seen{entry};
    QRegularExpression attr("(?:href|src|background)=\"([^\"]*)\"", QRegularExpression::CaseInsensitiveOption);
    while (!queue.empty()) {
        std::string page = queue.front();
        queue.pop_front();
        std::string dom = dumpDom(program, profile, base + page);
        EXPECT_NE(dom.find("</html>"), std::string::npos) << page;
        auto it = attr.globalMatch(QString::fromStdString(dom));
        while (it.hasNext()) {
            QString target = it.next().captured(1).replace("&amp;", "&");
            QUrl url = QUrl(QString::fromStdString(base + page)).resolved(QUrl(target));
            if (url.host() != "127.0.0.1" || url.port() != server.port()) continue;  // the credit's site
            std::string path = url.path(QUrl::FullyDecoded).toStdString().substr(1);
            EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + path))
                << page << " names " << target.toStdString();
            crawl.named.insert(path);
            if (path.size() > 5 && path.compare(path.size() - 5, 5, ".html") == 0 && seen.insert(path).second)
                queue.push_back(path);
        }
        crawl.doms[page] = std::move(dom);
    }
    crawl.requests = server.log();
    for (const auto& [path, status] : crawl.requests) {
        if (path != "/favicon.ico") {
            EXPECT_EQ(status, 200) << path;
        }
    }
    return crawl;
}

}  // namespace pellum::test
