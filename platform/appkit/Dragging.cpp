/*
 * A drag's file names come from its pasteboard's URI list, which is cut into lines, checked URL by
 * URL and reduced to plain local paths.
 */
#include "platform/appkit/Dragging.h"

#include <QUrl>

#include "platform/appkit/Pasteboard.h"

namespace kit {

std::vector<std::string> filenamesFromURIList(const std::string& list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        std::string line = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Moves on before the checks below, so that a skipped line cannot hold the loop in place;
        // the last line may lack its newline.
        start = end == std::string::npos ? list.size() : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        QUrl url(QString::fromStdString(line), QUrl::StrictMode);
        // Files of this machine only: no host but localhost.
        if (!url.isValid() || !url.isLocalFile() || !(url.host().isEmpty() || url.host() == "localhost")) continue;
        std::string path = url.path().toStdString();
        // Takes absolute paths alone: a%20b in a name comes out as "a b", while a path that starts
        // with two slashes or holds a decoded zero byte is dropped.
        if (path.empty() || path[0] != '/' || path.rfind("//", 0) == 0 || path.find('\0') != std::string::npos) continue;
        out.push_back(path);
    }
    return out;
}

std::vector<std::string> DraggingInfo::filenames() const {
    if (!pasteboard_) return {};
    auto list = pasteboard_->stringForType(FilenamesPboardType);
    return list ? filenamesFromURIList(*list) : std::vector<std::string>();
}

}  // namespace kit
