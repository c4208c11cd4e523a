// PathText: binding, drawing along the path, font and colour, the split back into text and
// path, and the archive.
#include "paths/PathText.h"

#include <cmath>
#include <cstdio>

#include "model/DrawStatus.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/FontManager.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(PathText, MPolyBez, 420)

namespace {

// Point sizes above this come from damaged data.
constexpr float kMaxFontSize = 10000;

}  // namespace

// The constructor calls this for each new object, so it must stay harmless to repeat.
void PathText::initialize() { classObject().setVersion(420); }

PathText::PathText() { initialize(); }

PathText* PathText::init() {
    MPolyBez::init();
    // A font that is already set survives a second init.
    if (!font_) {
        font_ = VXGraphic::selectedFont();
        fsize_ = font_ ? font_->pointSize() : 0;
    }
    return this;
}

std::string PathText::title() const { return kit::localized("tamberLib", "Path Text"); }

// The first entry is tried as the text, then the second; the other one must be a Bezier path. Both
// casts are checked before anything is changed, so a list that does not fit leaves the object as
// it was. The path is bound first because initFromBez runs init and becomeLike, and the text's
// font and colour must be laid over their results.
PathText* PathText::initList(const std::vector<kit::Ref<Graphic>>& list) {
    if (list.size() != 2) return nullptr;
    const VXGraphic* text = kit::cast<VXGraphic>(list[0].get());
    const Graphic* path = list[1].get();
    if (!text) {
        text = kit::cast<VXGraphic>(list[1].get());
        path = list[0].get();
    }
    const auto* bez = kit::cast<MBezier>(const_cast<Graphic*>(path));
    if (!text || !bez) return nullptr;
    initFromBez(bez);
    initFromVxg(text);
    updateAllRects();
    return this;
}

PathText* PathText::initFromBez(const MPoly* path) {
    init();
    becomeLike(path);
    setTranslation(path->translation());
    int length = 0;
    std::vector<float> points;
    std::vector<std::uint8_t> ops;
    path->copyLengthPointsOps(length, points, ops);
    // A plain Bezier path is curves throughout.
    if (!kit::cast<MPolyBez>(const_cast<MPoly*>(path)))
        for (std::size_t i = 1; i < ops.size(); ++i) ops[i] = OpCurveto;
    setLengthPointsOps(length, points, ops);
    return this;
}

PathText* PathText::initFromVxg(const VXGraphic* text) {
    string_ = text->string();
    font_ = text->font();
    fsize_ = font_ ? font_->pointSize() : 0;
    wantedFontName_ = text->wantedFontName();
    changeOverSample(text->overSample());
    // A text without a colour leaves the present one in place.
    if (text->color()) color_ = kit::Ref<kit::Color>(text->color());
    return this;
}

bool PathText::draw() {
    // In this state the base class draws the path itself instead of the text.
    if (DrawStatus == 1) return MPolyBez::draw();
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || string_.empty() || !font_) return true;
    kit::PSgsave();
    doTransforms();
    ctx->setfont(font_);
    ctx->setColor(color_ ? color_.get() : kit::Color::black().get());
    // pathtext sets the string along the current path, so older path pieces are cleared and
    // drawPath runs just before it. Offset 0 starts the text at the path's beginning.
    ctx->newpath();
    drawPath();
    kit::PSpathtext(string_, 0);
    kit::PSgrestore();
    return true;
}

void PathText::getCopyRect() {
    const kit::Rect& d = drawRect();
    // Glyphs stand off the path, so one font size is added on each side. At size 12 and scale 1, a
    // draw rectangle of 100 by 50 gives origin (-12, -12) and size 124 by 74.
    copyRect_ = kit::Rect{-fsize_, -fsize_, std::ceil(d.size.width * xscale_) + 2 * fsize_,
                          std::ceil(d.size.height * yscale_) + 2 * fsize_};
    copyRect_ = kit::integralRect(copyRect_);
}

// ---- Text and font ------------------------------------------------------------------------------

void PathText::setStringValue(const std::string& s) {
    // The text ends at the first zero byte, the same cut that initWithCoder makes.
    const std::size_t zero = s.find('\0');
    string_ = zero == std::string::npos ? s : s.substr(0, zero);
}

void PathText::setFont(const kit::Font* f) {
    if (!f) return;
    font_ = kit::Ref<kit::Font>(const_cast<kit::Font*>(f));
    fsize_ = f->pointSize();
    // A newly set font replaces the missing one, so the stored name is no longer kept for the
    // archive.
    wantedFontName_.reset();
}

void PathText::changeFont(const kit::Font* f) {
    // Null means that the font manager converts the current font.
    kit::Ref<kit::Font> converted =
        f ? kit::Ref<kit::Font>(const_cast<kit::Font*>(f)) : kit::FontManager::sharedFontManager().convertFont(font_);
    if (converted) setFont(converted.get());
    updateAllRects();
}

void PathText::getNewFontSize(const float* s) {
    // The finite test is needed for NaN, which would pass both comparisons.
    if (!s || !font_ || !std::isfinite(*s) || *s <= 0 || *s > kMaxFontSize) return;
    if (kit::Ref<kit::Font> f = VXGraphic::findFont(font_->name(), *s)) {
        // Set directly rather than through setFont, so a new size does not discard the remembered
        // name of a missing font.
        font_ = f;
        fsize_ = *s;
    }
}

void PathText::acceptColorAtPoint(const kit::Color* c, kit::Point p) {
    if (hit(p)) changeColor(c);
}

// ---- Ungrouping ---------------------------------------------------------------------------------

std::vector<kit::Ref<Graphic>> PathText::textAndPath() const {
    kit::Ref<MPolyBez> path = Graphic::newGraphic<MPolyBez>();
    path->becomeLike(this);
    int length = 0;
    std::vector<float> points;
    std::vector<std::uint8_t> ops;
    copyLengthPointsOps(length, points, ops);
    path->setLengthPointsOps(length, points, ops);
    path->setTranslation(translation());
    path->updateAllRects();

    kit::Ref<VXGraphic> text = Graphic::newGraphic<VXGraphic>();
    text->setBounds(bounds_);
    text->setStringValue(string_);
    if (font_) text->setFont(font_.get());

    text->getDrawRectFromScratch();
    text->getReadyToDisplay();
    return {text, path};
}

// ---- Archive ------------------------------------------------------------------------------------

void PathText::encodeWithCoder(kit::Archiver& coder) const {
    MPolyBez::encodeWithCoder(coder);
    // The order is fixed, as initWithCoder reads it back in step: size and text length, text
    // bytes, name length, name bytes.
    coder.encode("fi", fsize_, int(string_.size()));
    for (char c : string_) coder.encode("c", c);
    const std::string name = wantedFontName_ ? *wantedFontName_ : (font_ ? font_->name() : std::string());
    coder.encode("i", int(name.size()));
    for (char c : name) coder.encode("c", c);
}

void PathText::initWithCoder(kit::Unarchiver& coder) {
    MPolyBez::initWithCoder(coder);
    auto readBytes = [&](int n, const char* what) {
        // A negative length must be caught before the cast, where -1 would become a huge count.
        // The count is then checked before the string is allocated.
        if (n < 0) coder.fail(std::string("PathText: bad ") + what + " length");
        coder.checkCount(std::size_t(n));
        std::string bytes(std::size_t(n), '\0');
        for (int i = 0; i < n; ++i) coder.decode("c", &bytes[std::size_t(i)]);
        // The cut waits until all n bytes are read, so the next value is decoded from the right
        // place.
        if (const std::size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
        return bytes;
    };
    float size = 0;
    int n = 0;
    coder.decode("fi", &size, &n);
    if (!std::isfinite(size) || size <= 0 || size > kMaxFontSize) coder.fail("PathText: bad font size");
    fsize_ = size;
    string_ = readBytes(n, "text");
    int m = 0;
    coder.decode("i", &m);
    const std::string name = readBytes(m, "font name");
    wantedFontName_.reset();
    font_ = VXGraphic::findFont(name, fsize_);
    // With the stored font missing, the user font stands in at the same size and the stored name
    // is remembered, unless it is empty.
    if (!font_) {
        font_ = VXGraphic::userFontOfSize(fsize_);
        std::fprintf(stderr, "Font '%s' not available, using '%s'\n", name.c_str(),
                     font_ ? font_->name().c_str() : "");
        if (!name.empty()) wantedFontName_ = name;
    }
}

}  // namespace pellum
