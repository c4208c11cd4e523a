// Fonts by PostScript name, with metrics and glyph outlines read from the font file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Matrix.h"

class QRawFont;
class QPainterPath;

namespace kit {

struct FontFace;

// One element of an outline in user space (relative to the point the text starts at).
struct OutlineElement {
    enum Op : unsigned char { MoveTo, LineTo, CurveTo, ClosePath };
    Op op;
    Point pts[3];
};

// A text laid out along the baseline in one font: what Font::layout answers, kept so that
// the text can be shown again without laying it out.
struct ShapedText {
    std::vector<unsigned> glyphs;
    std::vector<float> emX;  // x origins in em units
    float emAdvance = 0;
};

// A font of a given PostScript name and font matrix. Immutable.
class Font : public Object {
    KIT_CLASS(Font)
public:
    Font();  // Helvetica 12, for the class factory

    // The font of that PostScript name scaled to size points. An unknown name resolves to
    // the nearest face fontconfig offers; the answer keeps the name it was asked for.
    static Ref<Font> fontWithName(std::string_view postScriptName, float size);
    // The same face with the font matrix transformed by m (PostScript makefont).
    Ref<Font> transformed(const Matrix& m) const;
    Ref<Font> withSize(float size) const;

    const std::string& name() const { return name_; }
    float pointSize() const { return size_; }
    // Maps glyph space (1 unit = 1 em) to user space.
    const Matrix& matrix() const { return matrix_; }
    // The file the glyphs come from.
    std::string fileName() const;
    // True when the name is one of the 35 standard PostScript fonts.
    bool isStandardName() const;

    // Advance of the text in user space (PostScript stringwidth).
    Point advance(std::string_view utf8) const;
    // Outline of the text set at the origin, in user space, in glyph order.
    void outline(std::string_view utf8, std::vector<OutlineElement>& out) const;
    // Layout along the baseline: glyph indexes and their x origins in em units (before the
    // font matrix); *emAdvance gets the total. Characters the face lacks take their glyphs
    // from a face fontconfig finds with them (isFallbackGlyph), which only glyphPath draws.
    void layout(std::string_view utf8, std::vector<unsigned>& glyphs, std::vector<float>& emX,
                float* emAdvance) const;
    ShapedText shape(std::string_view utf8) const {
        ShapedText t;
        layout(utf8, t.glyphs, t.emX, &t.emAdvance);
        return t;
    }

    // Ascender, descender (negative below the baseline) and cap height in points at this size.
    float ascender() const;
    float descender() const;
    float capHeight() const;
    // Glyph bounding rectangle of one character in points, at the origin.
    Rect boundingRectForCharacter(std::string_view utf8Char) const;

    // The raw font of the face at the given pixel size, for painting glyph runs. Runs
    // turned to many angles take raw fonts of their own by turn (0 to kTurnSlots - 1):
    // each font engine keeps the glyph images of only a few transformations.
    static constexpr int kTurnSlots = 24;
    QRawFont rawFontAtPixelSize(double pixelSize, int turnSlot = 0) const;
    // The same face through the font database, which PDF output embeds as a font with the
    // characters' codes (a raw font read from the file's bytes is drawn as outlines there);
    // the plain raw font when the database cannot give that face. Its glyph numbers may be
    // another file's: look them up by character.
    QRawFont embeddableRawFontAtPixelSize(double pixelSize) const;
    // Whether a glyph of layout comes from a face other than this font's file.
    static bool isFallbackGlyph(unsigned glyph);
    // Unscaled glyph path in em units, y up.
    const QPainterPath& glyphPath(unsigned glyph) const;

    bool isEqual(const Object* other) const override;
    std::string description() const override;

    // The file a PostScript name resolves to (empty when nothing matches).
    static std::string resolveFile(std::string_view postScriptName);
    // The URW face name a standard PostScript name maps to, or empty.
    static std::string_view standardFaceName(std::string_view postScriptName);

private:
    std::string name_;
    float size_ = 12;
    Matrix matrix_;
    std::shared_ptr<FontFace> face_;
};

}  // namespace kit
