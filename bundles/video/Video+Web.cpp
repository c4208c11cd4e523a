// The movie graphic in an exported web site: its own table cell, and the movie copied
// into the site.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/DocumentVellix.h"
#include "bundles/video/Video.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/PageHtmlManager.h"
#include "export/TableData.h"
#include "export/WebFileNames.h"
#include "export/WebText.h"
#include "model/HTMLRecord.h"
#include "model/Image.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

std::string replaced(std::string format, const std::string& first, const std::string& second) {
    if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, first);
    // The first placeholder is gone by now, so this search finds the next one. A format with a
    // single placeholder leaves the second argument out.
    if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, second);
    return format;
}

// Closes the descriptor and, unless kept, removes the temporary file.
struct Temporary {
    int fd = -1;
    std::string path;
    bool keep = false;
    ~Temporary() {
        // A negative descriptor or an empty path means there is nothing to release, so a Temporary
        // may be left half filled by an early return.
        if (fd >= 0) ::close(fd);
        if (!keep && !path.empty()) ::unlink(path.c_str());
    }
};

// The still as a picture graphic that bears the movie graphic's name, so each export
// names its file alike.
class StillPicture : public Image {
public:
    // After the picture's init, which gives it an identifier of its own.
    void nameAfter(const Graphic& movie) {
        title_ = movie.title();
        note_ = movie.note();
        identifier_ = movie.identifier();
    }
    // A movie without a title falls back to the picture's own.
    std::string title() const override { return title_.empty() ? Image::title() : title_; }

private:
    std::string title_;
};

// The document whose page the canvas is: a page off screen has no window.
DocumentVellix* documentOfPage(GraphicViewTamberDesign* canvas) {
    if (!canvas) return nullptr;
    if (kit::Window* window = canvas->window())
        if (auto* doc = dynamic_cast<DocumentVellix*>(window->delegate())) return doc;
    // Reached when the canvas has no window, or one that belongs to no such document. The page is
    // matched by address among the open documents.
    for (DocumentTamberDesign* d : DocumentTamberDesign::allDocuments()) {
        auto* doc = dynamic_cast<DocumentVellix*>(d);
        if (!doc || doc->isClosed()) continue;
        for (const auto& page : doc->pageList())
            if (page.get() == canvas) return doc;
    }
    return nullptr;
}

}  // namespace

// Returns nullopt on success and otherwise the reason as text. Early returns rely on the two
// Temporary objects to close the descriptors and remove the unfinished copy.
std::optional<std::string> Video::copyMovieTo(const std::string& movie, const std::string& path) {
    // Only a local regular file that opens as a movie is copied.
    const std::string source = kit::MovieDocument::localPathOf(movie);
    try {
        kit::make<kit::MovieDocument>()->openFile(source);
    } catch (const kit::MovieError& e) {
        return e.reason();
    }
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer. The type is then
    // checked on the open descriptor, so it is that of the very file being read.
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return std::string(std::strerror(errno));
    // Used for closing alone: the empty path and keep together make sure the source is not
    // removed.
    Temporary from{in, {}, true};
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return kit::localized("Pellum", "not a regular file");

    // A temporary file beside the copy, renamed into place: an earlier export's file of
    // that name is replaced whole or not at all.
    Temporary to;
    // In the same folder, so the rename stays within one file system. For images/a.mov the pattern
    // is images/.a.mov.XXXXXX; mkostemp writes the final letters into the buffer, which must be
    // writable and end in a null.
    std::string pattern = kit::folderOf(path) + "/." + kit::baseOf(path) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    to.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (to.fd < 0) return std::string(std::strerror(errno));
    // Set only once the file exists, so a failed creation leaves nothing to unlink.
    to.path = name.data();
    ::fchmod(to.fd, kit::modeForReplacing(path));
    std::vector<char> buffer(std::size_t(1) << 20);
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::string(std::strerror(errno));
        if (n == 0) break;
        // A write may take less than asked: of 1000 bytes it may take 600, and the next pass
        // writes 400 from offset 600.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(to.fd, buffer.data() + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return std::string(std::strerror(errno));
            done += w;
        }
    }
    // The data reaches the disk before the rename makes it visible under the final name.
    if (::fsync(to.fd) != 0) return std::string(std::strerror(errno));
    ::close(to.fd);
    // Keeps the destructor from closing the number again, which another open may have been given
    // by then.
    to.fd = -1;
    try {
        kit::commitTemporaryFile(to.path, path);
    } catch (const std::exception& e) {
        to.keep = true;  // the commit removed it
        return std::string(e.what());
    }
    to.keep = true;
    return std::nullopt;
}

std::optional<std::string> Video::htmlCodeInPath(const std::string& exportFolder) {
    auto* canvas = dynamic_cast<GraphicViewTamberDesign*>(gv_);
    DocumentVellix* doc = documentOfPage(canvas);
    PageHtmlRecord* record = doc && canvas ? doc->pageHtmlManager()->recordForView(canvas) : nullptr;
    WebFileNames* names = WebFileNames::current();

    // The still is exported as an ordinary picture cell, and its markup serves both the link and
    // the fallback. If the cell cannot be set up, that markup stays empty.
    auto picture = kit::make<StillPicture>();
    picture->initWithImage(image_.get());
    picture->nameAfter(*this);
    picture->setBounds(bounds_);
    std::string pictureHTML;
    auto cell = kit::make<TableData>();
    if (cell->initForGraphicInForForViewPRecordNoGraphics(picture.get(), exportFolder, doc, canvas, record, false, names))
        pictureHTML = cell->htmlCode();

    HTMLRecord* web = htmlRecord();
    // A movie with a link is exported as its still inside that link; nothing is embedded and no
    // movie is copied.
    if (web && web->HREF() && !web->HREF()->empty())
        return "<A HREF=\"" + escapeHTML(*web->HREF()) + "\">" + pictureHTML + "</A>\n";

    const std::string movie = movieFile();
    const std::string base = kit::baseOf(kit::MovieDocument::localPathOf(movie));
    const std::string name = names ? names->claimForFile(movie, base) : base;
    // The address is encoded and the file name is not: my clip.mov is stored under that name in
    // images and addressed as images/my%20clip.mov.
    const std::string src = percentEncodePath("images/" + name);
    const std::string embed = "<EMBED SRC=\"" + src + "\" AUTOSTART=TRUE LOOP=TRUE WIDTH=" +
                              std::to_string(int(std::trunc(movieSize_.width))) +
                              " HEIGHT=" + std::to_string(int(std::trunc(movieSize_.height))) +
                              " UNITS=PIXELS ALIGN=\"CENTER\" pluginspage=\"\">\n";
    const std::string fallback = "<NOEMBED><A HREF=\"" + src + "\">" + pictureHTML + "</A></NOEMBED>\n";

    const std::string dest = exportFolder + "/images/" + name;
    // With no movie file the base name is empty, and the copy is not tried.
    std::optional<std::string> failed =
        base.empty() ? std::optional<std::string>(kit::localized("Pellum", "no movie")) : copyMovieTo(movie, dest);
    if (failed)
        kit::runAlert(kit::localized("Pellum", "Video"),
                      replaced(kit::localized("Pellum", "File operation error: %@ with file: %@"), *failed, dest),
                      kit::localized("Pellum", "Proceed"), kit::localized("Pellum", "Stop"));
    return embed + fallback;
}

}  // namespace pellum
