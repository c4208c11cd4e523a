// Styled text: UTF-16 characters with runs of character and paragraph attributes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Paragraph alignments: 0 left, 1 right, 2 centred, 3 justified, 4 natural.
enum TextAlignment : int { LeftTextAlignment = 0, RightTextAlignment = 1, CenterTextAlignment = 2,
                           JustifiedTextAlignment = 3, NaturalTextAlignment = 4 };

struct ParagraphStyle {
    int alignment = LeftTextAlignment;
    float spaceBefore = 0;   // points
    float spaceAfter = 0;    // points
    float lineSpacing = 0;   // points; 0 is single, negative is exact
    float lineHeightMultiple = 0;  // lines; 0 when lineSpacing applies
    std::vector<float> tabStops;  // points from the left edge, ascending
    float leftIndent = 0;       // points from the left edge
    float firstLineIndent = 0;  // points from leftIndent, for the first line
    float rightIndent = 0;      // points from the right edge
    bool operator==(const ParagraphStyle&) const = default;
};

struct RGBColor {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const RGBColor&) const = default;
};

struct TextAttributes {
    std::string fontName = "Helvetica";  // PostScript name
    float fontSize = 12;
    RGBColor color;
    bool underline = false;
    bool strikethrough = false;
    int superscript = 0;        // 1 superscript, -1 subscript
    float baselineOffset = 0;   // points, up positive
    ParagraphStyle paragraph;
    std::map<std::string, std::string> named;  // "TBTextLink" and the like
    bool operator==(const TextAttributes&) const = default;
};

struct TextRun {
    size_t start = 0;
    size_t length = 0;
    TextAttributes attributes;
    bool operator==(const TextRun&) const = default;
};

class TextStorage {
public:
    // Most characters a storage holds; longer texts are refused by its readers.
    static constexpr size_t maxLength = 16u << 20;

    const std::u16string& string() const { return text_; }
    size_t length() const { return text_.size(); }
    std::string utf8() const;
    const std::vector<TextRun>& runs() const { return runs_; }

    // Appends characters with the attributes; merges with the last run when equal.
    void append(std::u16string_view s, const TextAttributes& a);
    void appendUtf8(std::string_view s, const TextAttributes& a);
    void clear();
    // Replaces the characters of [start, start+length) with s in the attributes of the
    // first replaced character (or of the one before when inserting).
    void replace(size_t start, size_t length, std::u16string_view s);
    // The characters of the range with their attributes (the range kept inside the text).
    TextStorage substorage(size_t start, size_t length) const;
    // Replaces the characters of the range by the styled text; answers its length.
    size_t replaceWithStorage(size_t start, size_t length, const TextStorage& s);

    // Attributes at index i (the last run's at the end; defaults when empty) and the run's range.
    const TextAttributes& attributesAt(size_t i, size_t* runStart = nullptr, size_t* runLength = nullptr) const;
    // Applies f to the attributes of every character of the range.
    template <class F> void modify(size_t start, size_t length, F f);
    // The named attribute at i, empty when absent; *effStart/*effLength get the longest range
    // around i inside [limitStart, limitStart+limitLength) with the same value.
    std::string namedAt(const std::string& name, size_t i, size_t limitStart, size_t limitLength,
                        size_t* effStart, size_t* effLength) const;
    void setNamed(const std::string& name, const std::string& value, size_t start, size_t length);
    // Paragraph attributes for the paragraph that holds i.
    void setParagraph(size_t start, size_t length, const ParagraphStyle& p);
    // The paragraph attributes of every character from start to the end (touches only the
    // runs there, so building a text paragraph by paragraph stays linear).
    void setParagraphOfTail(size_t start, const ParagraphStyle& p);

    bool operator==(const TextStorage&) const = default;

private:
    void split(size_t at);  // makes a run boundary at the index
    void coalesce();
    std::u16string text_;
    std::vector<TextRun> runs_;
};

template <class F> void TextStorage::modify(size_t start, size_t length, F f) {
    if (start > text_.size()) return;
    size_t end = std::min(text_.size(), start + length);
    if (start >= end) return;
    split(start);
    split(end);
    for (auto& r : runs_)
        if (r.start >= start && r.start + r.length <= end) f(r.attributes);
    coalesce();
}

// UTF-8 <-> UTF-16 conversions that replace invalid input with U+FFFD.
std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);

}  // namespace kit
