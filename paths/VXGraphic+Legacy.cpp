// VXGraphic: text art of the older product, from its record (inside old documents and in
// "VXimage" files).
#include <QString>
#include <cmath>
#include <cstdio>

#include "paths/VXGraphic.h"
#include "platform/appkit/FontManager.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {

namespace {

// Rebuilds a text graphic from a stored record of the older product. The ways in take a bare
// record, a record behind a version number, or a file, and they meet in readVXGinfo. There an
// outer layer gives the scales and the length of an inner record, which is decoded field by field,
// checked and turned into the present fields before the layout is computed. The stream has no
// field names, so each decode has to stay in its place, even for values that go no further.
constexpr float kMaxFontSize = 10000;
// Sizes and offsets beyond these come from damaged data (scales are stored times 100).
constexpr float kMaxScale = 100000;
// Counts of copies, fill steps and rose copies above this come from damaged data.
constexpr int kMaxCount = 100000;
// A "VXimage" file holds one small record.
constexpr std::size_t kMaxVXImageSize = std::size_t(16) << 20;

kit::Ref<kit::Color> grey(float w) { return kit::Color::colorWithCalibratedWhite(w, 1); }

// The length is checked before the string is allocated, so that a damaged one is refused rather
// than turned into a huge allocation.
std::string readBytes(kit::Unarchiver& coder, int n, const char* what) {
    if (n < 0) coder.fail(std::string("text art: bad ") + what + " length");
    coder.checkCount(std::size_t(n));
    std::string bytes(std::size_t(n), '\0');
    for (int i = 0; i < n; ++i) coder.decode("c", &bytes[std::size_t(i)]);
    return bytes;
}

// The bytes up to the first zero.
std::string cString(const std::string& bytes) {
    const std::size_t zero = bytes.find('\0');
    return zero == std::string::npos ? bytes : bytes.substr(0, zero);
}

}  // namespace

kit::Ref<VXGraphic> VXGraphic::newFromVellixGraphic(const kit::Bytes& record) {
    kit::Ref<VXGraphic> g = Graphic::newGraphic<VXGraphic>();
    kit::Unarchiver coder(record);
    g->readVXGinfo(coder);
    return g;
}

// Versions 0 and 1 are read alike; the number has to be consumed before the record starts.
kit::Ref<VXGraphic> VXGraphic::newVXGfromVXImageData(const kit::Bytes& data) {
    kit::Unarchiver coder(data);
    int version = 0;
    coder.decode("i", &version);
    if (version < 0 || version > 1) coder.fail("text art: file version " + std::to_string(version) + " is not read");
    kit::Ref<VXGraphic> g = Graphic::newGraphic<VXGraphic>();
    g->readVXGinfo(coder);
    return g;
}

// Turns a failure to read or decode into a null result, with the reason in error if the caller
// gave one.
kit::Ref<VXGraphic> VXGraphic::newVXGfromVXImageFileAt(const std::string& path, kit::Point p, std::string* error) {
    try {
        kit::Ref<VXGraphic> g = newVXGfromVXImageData(kit::readFile(path, kMaxVXImageSize));
        g->centerAt(p);
        return g;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return nullptr;
}

// Fills this graphic from the record. A failure can come after some fields are set, so a graphic
// whose reading failed should be dropped.
VXGraphic* VXGraphic::readVXGinfo(kit::Unarchiver& outer) {
    float xs = 0, ys = 0;
    int b = 0;
    outer.decode("ffi", &xs, &ys, &b);
    // Refusing zero here also protects the divisions by the scales further down.
    if (!std::isfinite(xs) || !std::isfinite(ys) || xs <= 0 || ys <= 0 || xs > kMaxScale || ys > kMaxScale)
        outer.fail("text art: bad scale");
    const std::string inner = readBytes(outer, b, "record");
    // From here on fields come from the inner record, which ends after its b bytes.
    kit::Unarchiver coder(reinterpret_cast<const std::uint8_t*>(inner.data()), inner.size());
    // Stored as percentages: 150 becomes 1.5.
    xscale_ = xs / 100;
    yscale_ = ys / 100;

    // Infinities and NaN are refused along with large values, as they would spread through the
    // whole layout.
    auto finite = [&coder](std::initializer_list<float> values) {
        for (float v : values)
            if (!std::isfinite(v) || std::fabs(v) > kLargestExtent) coder.fail("text art: a value out of range");
    };
    auto count = [&coder](int n, const char* what) {
        if (n < 0 || n > kMaxCount) coder.fail(std::string("text art: bad ") + what + " " + std::to_string(n));
    };

    float rot = 0, size = 0, textGrey = 0, bgGrey = 0;
    int unused1 = 0, unused2 = 0, kind = 0, n = 0;
    coder.decode("ffffiiii", &rot, &size, &textGrey, &bgGrey, &unused1, &unused2, &kind, &n);
    finite({rot, size, textGrey, bgGrey});
    if (size <= 0 || size > kMaxFontSize) coder.fail("text art: bad point size");
    if (kind < 0 || kind > 4) coder.fail("text art: unknown effect " + std::to_string(kind));
    // Angles are stored with the opposite sign: 30 becomes -30.
    rotation_ = -rot;
    // A grey of 1, white, stands for no background, so the flag and colour are left alone.
    if (bgGrey != 1) {
        setVx2Bit(VX2Flags::useBgColor, true);
        bgColor_ = grey(bgGrey);
    }
    textColor_ = grey(textGrey);
    color_ = textColor_;
    effect_ = kind;
    // The old text is Latin-1 bytes.
    const std::string text = cString(readBytes(coder, n, "text"));
    // string_ holds UTF-8, so a byte above 127 becomes two.
    string_ = QString::fromLatin1(text.data(), qsizetype(text.size())).toStdString();

    int traits = 0, weight = 0, m = 0;
    coder.decode("lii", &traits, &weight, &m);
    const std::string family = cString(readBytes(coder, m, "family name"));
    const std::string name = family.empty() ? family : kit::FontManager::postScriptName(family, traits & 2, traits & 1);
    // Tries the styled face, then the family name, then the user's font. The name asked for is
    // kept in wantedFontName_ if both searches fail.
    kit::Ref<kit::Font> f = findFont(name, size);
    if (!f && !family.empty()) f = findFont(family, size);
    font_ = f ? f : userFontOfSize(size);
    wantedFontName_.reset();
    if (!f && !name.empty()) {
        std::fprintf(stderr, "%s: font not found, using your default font\n", name.c_str());
        wantedFontName_ = name;
    }
    // Called once text and font are set, and before units_ is needed for the kerning below.
    reestablishVars();

    std::int8_t kernOn = 0;
    int k = 0;
    coder.decode("ci", &kernOn, &k);
    kernArray_.reset();
    setVxBit(VXFlags::useKern, false);
    // The count is stored even with kerning off, but the values are then not read.
    if (kernOn) {
        if (k < 0) coder.fail("text art: bad kerning count");
        coder.checkCount(std::size_t(k), 4);
        std::vector<float> kern(std::size_t(k), 0.0f);
        for (float& v : kern) {
            coder.decode("f", &v);
            finite({v});
        }
        setVxBit(VXFlags::useKern, true);
        kernArray_ = std::move(kern);
        // Short lists are filled with zeros, so each unit has a value: 3 values for 5 units gain
        // two zeros.
        if (kernArray_->size() < units_) kernArray_->resize(units_, 0.0f);
    }

    float outGrey = 0, fillStart = 0, fillEnd = 0, outW = 0, fillLineW = 0;
    std::int8_t fillOn = 0, outlineOn = 0, topOnly = 0, asLines = 0;
    int direction = 0, steps = 0;
    coder.decode("fffffccccii", &outGrey, &fillStart, &fillEnd, &outW, &fillLineW, &fillOn, &outlineOn, &topOnly,
                 &asLines, &direction, &steps);
    finite({outGrey, fillStart, fillEnd, outW, fillLineW});
    count(steps, "fill steps");
    outColor_ = grey(outGrey);
    fillStartColor_ = grey(fillStart);
    fillEndColor_ = grey(fillEnd);
    outWidth_ = outW;
    fillLineWidth_ = fillLineW;
    fillDirection_ = direction;
    numFillSteps_ = steps;
    setVxBit(VXFlags::useFill, fillOn);
    setVxBit(VXFlags::useOutline, outlineOn);
    // One stored flag steers both the fill and the outline.
    setVxBit(VXFlags::fillTopCopy, topOnly);
    setVxBit(VXFlags::outlineTopCopy, topOnly);
    setVx2Bit(VX2Flags::clipWithLines, asLines);
    fillUnderLineColor_ = kit::Color::white()->copy();
    setVx2Bit(VX2Flags::fillUnderLines, true);
    // Outline without fill is marked separately.
    if (!fillOn && outlineOn) setVxBit(VXFlags::fillIfNeeded, true);

    std::int8_t copiesOn = 0;
    float firstGrey = 0, lastGrey = 0, dx = 0, dy = 0;
    int copies = 0;
    coder.decode("cffffi", &copiesOn, &firstGrey, &lastGrey, &dx, &dy, &copies);
    finite({firstGrey, lastGrey, dx, dy});
    count(copies, "copies");
    setVxBit(VXFlags::useMultiple, copiesOn);
    multipleStartColor_ = grey(firstGrey);
    multipleEndColor_ = grey(lastGrey);
    numCopies_ = copies;
    // The stored distance is divided by the scale, 10 at a scale of 2 giving 5; the vertical one
    // also changes sign.
    deltaX_ = dx / xscale_;
    deltaY_ = -dy / yscale_;

    float shadGrey = 0, sx = 0, sy = 0, soff = 0;
    std::int8_t shadowOn = 0, shadowOffsetOn = 0;
    coder.decode("ffffcc", &shadGrey, &sx, &sy, &soff, &shadowOn, &shadowOffsetOn);
    finite({shadGrey, sx, sy, soff});
    shadColor_ = grey(shadGrey);
    shadX_ = -sx;
    shadY_ = sy;
    shadOff_ = soff;
    setVxBit(VXFlags::useShadow, shadowOn);
    setVxBit(VXFlags::useShadowOffset, shadowOffsetOn);
    setVxBit(VXFlags::shadowTopCopy, true);

    std::int8_t skewOn = 0;
    float xsh = 0, ysh = 0;
    coder.decode("cff", &skewOn, &xsh, &ysh);
    finite({xsh, ysh});
    setVxBit(VXFlags::useSkew, skewOn);
    xShear_ = xsh;
    yShear_ = ysh;

    std::int8_t centre = 0, defaultRadius = 0;
    float r = 0;
    coder.decode("ccf", &centre, &defaultRadius, &r);
    finite({r});
    setVxBit(VXFlags::autoCenter, centre);
    setVxBit(VXFlags::useDefaultRadius, defaultRadius);
    radius_ = r;

    int roses = 0;
    float roseFirst = 0, roseLast = 0, angle = 0;
    coder.decode("ifff", &roses, &roseFirst, &roseLast, &angle);
    finite({roseFirst, roseLast, angle});
    count(roses, "rose copies");
    // Counts that pass one by one can still multiply into far too much drawing, so they are
    // weighed together. Rose copies matter for effect 1 alone.
    if (effectWork(copies, steps, 1, kind == 1 ? roses : 1) > kMaxEffectWork)
        coder.fail("text art: too many copies, fill steps and rose copies");
    numRoseCopies_ = roses;
    roseStartColor_ = grey(roseFirst);
    roseEndColor_ = grey(roseLast);
    roseAngle_ = angle;

    getRenderDict();
    mendDrawingCost(outer);
    // The zero size makes getDrawRectFromScratch take its size from the copy rectangle.
    // getCopyRect runs again afterwards, since it centres on bounds_, which has a size by then.
    bounds_.size = {0, 0};
    getDrawRectFromScratch();
    getCopyRect();
    bounds_.size = copyRect_.size;
    drawRect_ = bounds_;
    recalcOuterBounds();
    setMustResizeCache(true);
    // Values each within range can still lay the art out past what a page holds.
    const kit::Rect e = spanOf({extentRect(), extendedBounds()});
    // Written as a negated test so that NaN fails too: comparisons with NaN are false.
    if (!(e.minX() >= -kLargestExtent && e.maxX() <= kLargestExtent && e.minY() >= -kLargestExtent &&
          e.maxY() <= kLargestExtent))
        outer.fail("text art: laid out past the largest extent");
    return this;
}

}  // namespace pellum
