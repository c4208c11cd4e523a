// One web export under way: the folder it writes, the file names its pages and pictures
// took, the graphics it left out, and the writing of each file whole. Also the encodings
// a page may be written in.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "export/WebFileNames.h"
#include "platform/foundation/Archiver.h"

namespace pellum {

// A file or folder of the site that could not be made: the path and the reason.
class WebExportError : public std::runtime_error {
public:
    WebExportError(const std::string& path, const std::string& reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_, reason_;
};

// The charset name of a value of "HTMLEncoding" (2 and below, and past 15: UTF-8).
std::string charsetForEncoding(int encoding);
// The page's text in the encoding; NO (and nothing in out) when a character has no form
// in it.
bool encodeForHTML(std::string_view utf8, int encoding, kit::Bytes& out);
// The META element that names the charset.
std::string charsetMeta(const std::string& charset);

class WebSite {
public:
    explicit WebSite(std::string folder);
    WebSite(const WebSite&) = delete;
    WebSite& operator=(const WebSite&) = delete;

    const std::string& folder() const { return folder_; }
    std::string imagesFolder() const { return folder_ + "/images"; }

    // A page file name no other page of this export has: the wanted name, else with
    // "_2", "_3", ... before the extension. "TOC.html" is never given, "index.html" only
    // to the first page.
    std::string claimPageName(const std::string& wanted, bool firstPage);
    // The names of the pictures in "images"; the spacer and the credit logo keep theirs.
    WebFileNames* pictureNames() const { return pictures_.get(); }

    // Writes the bytes whole: a temporary file beside the path, renamed onto it, so a link
    // at the name is replaced, never followed. WebExportError when it fails.
    void writeFile(const std::string& path, const kit::Bytes& data);
    void writeFile(const std::string& path, std::string_view text);

    // A graphic that did not reach its page, by its name.
    void leaveOut(const std::string& name) { leftOut_.push_back(name); }
    const std::vector<std::string>& leftOut() const { return leftOut_; }

private:
    std::string folder_;
    kit::Ref<WebFileNames> pages_, pictures_;
    std::vector<std::string> leftOut_;
};

}  // namespace pellum
