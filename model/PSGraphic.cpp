/*
 * Turns stored PostScript bytes into an image graphic, trying them as they are and then with a
 * procedure set put in front. When both attempts fail, the object hands itself back marked as a
 * placeholder, and draw, the archive methods and the placeholder count then work on that state.
 * Reading an archive fills newData_, replaceWithImage consumes it, and encoding writes the same
 * bytes out again, so a failed conversion loses nothing.
 */
#include "model/PSGraphic.h"

#include <algorithm>
#include <string_view>

#include "model/Group.h"
#include "model/Image.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/PSWriter.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(PSGraphic, Graphic, 0)

namespace {

kit::Ref<Image> pictureOf(const kit::Bytes& data, std::string* error) {
    kit::Ref<Image> image = kit::make<Image>();
    if (!image->initWithData(data, error)) return nullptr;
    return image;
}

}  // namespace

kit::Bytes PSGraphic::withProcedureSet(const kit::Bytes& data) {
    // A view, not a copy: it stays valid because data outlives the call, and the result is built
    // in a separate string.
    const std::string_view ps(reinterpret_cast<const char*>(data.data()), data.size());
    std::string out = "%!PS-Adobe-3.0 EPSF-3.0\n";
    // The PostScript's own box, when its opening comments give one; else Ghostscript
    // measures what it paints.
    const std::string_view head = ps.substr(0, std::min<std::size_t>(ps.size(), 4096));
    // The high-resolution box is looked for first, so it wins when both are present. A key counts
    // when its first occurrence starts a line and that line ends within the 4096 bytes of head; a
    // cut-off line would give a truncated box.
    for (const char* key : {"%%HiResBoundingBox:", "%%BoundingBox:"}) {
        const std::size_t at = head.find(key);
        if (at == std::string_view::npos || (at > 0 && head[at - 1] != '\n' && head[at - 1] != '\r')) continue;
        const std::size_t end = head.find_first_of("\r\n", at);
        if (end == std::string_view::npos) continue;
        out.append(head.substr(at, end - at)).append("\n");
        break;
    }
    out += "%%EndComments\n";
    out += kit::PSWriter::procedureSet();
    out += "\n";
    out += kit::PSWriter::encodingProlog();
    out += "\n";
    // The original follows whole, its own header included, since lines starting with % are
    // comments to the interpreter.
    out.append(ps);
    out += "\n";
    return kit::Bytes(out.begin(), out.end());
}

kit::Ref<Graphic> PSGraphic::replaceWithImage() {
    // Clearing first keeps the reason of an earlier attempt from outliving a later success.
    error_.clear();
    std::string first;
    // PostScript that needs the procedure set, or has no "%!" line, is tried with it.
    kit::Ref<Image> image = pictureOf(newData_, &first);
    if (!image) image = pictureOf(withProcedureSet(newData_), &error_);
    if (!image) {
        // The second attempt's reason takes precedence; the first one's is used when the second
        // left no text.
        if (error_.empty()) error_ = first;
        placeholder_ = true;
        return kit::Ref<Graphic>(this);
    }
    placeholder_ = false;
    image->setBounds(bounds_);
    if (!isSelected()) image->deselect();
    if (isLocked()) image->lockGraphic();
    return image;
}

bool PSGraphic::draw() {
    kit::PSContext* ctx = kit::PSContext::current();
    // Skipping the cross still answers true, so printing or a box under one unit wide or high is
    // not reported as a failed draw.
    if (!ctx || !ctx->isDrawingToScreen() || bounds_.size.width < 1 || bounds_.size.height < 1) return true;
    // A grey frame with its diagonals where the picture would be.
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    ctx->gsave();
    ctx->setgray(0.5f);
    // In PostScript a width of 0 is the thinnest line the device can make, whatever the zoom.
    ctx->setlinewidth(0);
    ctx->newpath();
    ctx->moveto(x, y);
    ctx->lineto(x + w, y);
    ctx->lineto(x + w, y + h);
    ctx->lineto(x, y + h);
    ctx->closepath();
    ctx->moveto(x, y);
    ctx->lineto(x + w, y + h);
    ctx->moveto(x, y + h);
    ctx->lineto(x + w, y);
    ctx->stroke();
    ctx->grestore();
    return true;
}

void PSGraphic::encodeWithCoder(kit::Archiver& coder) const {
    Graphic::encodeWithCoder(coder);
    // initWithCoder reads this same sequence: four floats, the byte count, then one "c" item per
    // byte. Changing either side alone breaks stored documents. The floats are carried through
    // unchanged.
    coder.encode("ffffi", stored_[0], stored_[1], stored_[2], stored_[3], int(newData_.size()));
    for (std::uint8_t b : newData_) coder.encode("c", char(b));
}

void PSGraphic::initWithCoder(kit::Unarchiver& coder) {
    Graphic::initWithCoder(coder);
    int n = 0;
    coder.decode("ffffi", &stored_[0], &stored_[1], &stored_[2], &stored_[3], &n);
    // The sign is tested before the casts below, because -1 as a size_t would become the largest
    // possible count.
    if (n < 0) coder.fail("negative PostScript length");
    coder.checkCount(std::size_t(n));
    newData_.clear();
    newData_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        char c = 0;
        coder.decode("c", &c);
        newData_.push_back(std::uint8_t(c));
    }
}

std::size_t countPostScriptPlaceholders(const std::deque<kit::Ref<Graphic>>& list) {
    std::size_t n = 0;
    // The lambda receives itself as an argument so that it can recurse into groups nested to any
    // depth. A null entry fails both casts and adds nothing.
    auto visit = [&n](const Graphic* g, const auto& self) -> void {
        if (auto* ps = dynamic_cast<const PSGraphic*>(g)) n += ps->isPlaceholder();
        if (auto* group = dynamic_cast<const Group*>(g))
            for (const kit::Ref<Graphic>& m : group->components()) self(m.get(), self);
    };
    for (const kit::Ref<Graphic>& g : list) visit(g.get(), visit);
    return n;
}

}  // namespace pellum
