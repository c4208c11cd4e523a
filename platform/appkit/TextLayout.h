// Lines of styled text broken to a width, measured with the faces of kit::Font, and drawn
// with selectfont/show so that screen and PostScript set the same glyphs at the same places.
#pragma once

#include <string>
#include <vector>

#include "platform/appkit/TextStorage.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Font.h"

namespace kit {

class PSContext;

struct TextFragment {
    float x = 0;            // from the line's left edge
    float width = 0;
    float shift = 0;        // baseline offset, up positive
    size_t start = 0;       // characters
    size_t length = 0;
    std::string utf8;
    std::string fontName;
    float fontSize = 12;
    RGBColor color;
    bool underline = false;
    bool strikethrough = false;
    Ref<Font> font;        // of fontName at fontSize
    ShapedText shaped;     // utf8 laid out in the font
    Rect ink;              // what the glyphs and lines paint, from the fragment's origin on the baseline, y up
};

struct TextLine {
    float top = 0;          // distance of the line's top below the text's top
    float baseline = 0;     // distance of the baseline below the text's top
    float height = 0;
    float width = 0;        // used width, trailing spaces left out
    size_t start = 0;       // first character
    size_t length = 0;
    std::vector<TextFragment> fragments;
};

class TextLayout {
public:
    static constexpr float defaultTabInterval = 36;
    // Lines of the text broken to the width (a width of 0 or less breaks at paragraph and
    // line separators only).
    // An empty text has one line in the attributes given (the defaults without).
    static TextLayout layout(const TextStorage& text, float width, const TextAttributes* emptyAttributes = nullptr);

    // The point on the baseline before character i (from the text's top left, y down).
    Point caretPosition(const TextStorage& text, size_t i) const;
    // The character nearest to the point (from the text's top left, y down).
    size_t characterIndexAt(const TextStorage& text, Point p) const;

    const std::vector<TextLine>& lines() const { return lines_; }
    // The rectangle the text takes: widest line by total height, from the top left.
    Size usedSize() const { return used_; }
    // Draws the lines with the top left of the text at (x, top), y growing upwards.
    void draw(PSContext& ctx, float x, float top) const { draw(ctx, x, top, nullptr); }
    // The same, clipped to the rectangle (user space) on a device of pixels: what lies
    // wholly off its pixels is left out, and the clip itself only when something crosses
    // its edge (the painted pixels are the same).
    void drawClipped(PSContext& ctx, float x, float top, const Rect& clip) const;

    // Where a fragment's ink lies against a clip: in the pixels it covers wholly, off the
    // pixels it touches, or across its edge.
    enum class Lies : unsigned char { inside, off, across };

private:
    // Fragments that lie off the clip are left out.
    void draw(PSContext& ctx, float x, float top, const Lies* lies) const;
    // Clips to the rectangle (user space), cut down to the pixels about the ink of what lies
    // on it when lies are given (the matrix keeps axes): the painter's clip costs by its
    // rows, and the pixels painted are the same.
    void clipAbout(PSContext& ctx, const Rect& clip, const Lies* lies, float x, float top) const;

    std::vector<TextLine> lines_;
    Size used_;
    Rect ink_;  // the ink of every fragment, from the text's top left, y up
};

}  // namespace kit
