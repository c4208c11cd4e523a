// PathText: a line of text set along a Bezier path. Bind Text makes one from a text-effects
// graphic and a path; ungrouping splits it back into those two. It keeps the path of
// MPolyBez and adds the text, its font and size; the text is shown with pathtext and
// takes the graphic's colour, not the effects.
#pragma once

#include <optional>
#include <string>

#include "paths/MPolyBez.h"

namespace pellum {

class VXGraphic;

class PathText : public MPolyBez {
    KIT_CLASS(PathText)
public:
    PathText();
    static void initialize();
    // The selected font until a text is bound.
    PathText* init() override;

    // From a text-effects graphic and a path, in either order; null unless the list holds
    // exactly one VXGraphic and one Bezier path.
    PathText* initList(const std::vector<kit::Ref<Graphic>>& list);
    PathText* initFromBez(const MPoly* path);
    PathText* initFromVxg(const VXGraphic* text);

    bool draw() override;
    // Glyphs come from the font engine, which belongs to the main thread.
    bool drawsOnAnyThread() const override { return false; }
    void getCopyRect() override;
    std::string title() const override;
    bool isValid() override { return true; }
    std::vector<kit::Ref<Graphic>> subGraphics() const override { return {}; }

    // ---- Text and font ---------------------------------------------------------------------
    std::string string() const override { return string_; }
    void setStringValue(const std::string& s) override;
    kit::Ref<kit::Font> font() const override { return font_; }
    float fontSize() const override { return fsize_; }
    void setFont(const kit::Font* f) override;
    void changeFont(const kit::Font* f) override;
    void getNewFontSize(const float* s) override;
    void changeFontSize(const float* s) override { getNewFontSize(s); }
    void setTextColor(const kit::Color* c) override { changeColor(c); }
    void acceptColorAtPoint(const kit::Color* c, kit::Point p) override;
    // The font name the graphic was stored with when that font was missing; written back
    // in its place so that nothing is lost.
    const std::optional<std::string>& wantedFontName() const { return wantedFontName_; }

    // Ungrouping: a path of this graphic's points and a text-effects graphic of its text
    // and font go into the list at the index, the text in front.
    template <class List>
    void transferSubGraphicsToAt(List& list, std::size_t index) const {
        std::vector<kit::Ref<Graphic>> made = textAndPath();
        if (index > list.size()) index = list.size();
        list.insert(list.begin() + std::ptrdiff_t(index), made.begin(), made.end());
    }
    // The text graphic, then the path, that the split makes.
    std::vector<kit::Ref<Graphic>> textAndPath() const;

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    std::string string_;
    kit::Ref<kit::Font> font_;
    float fsize_ = 0;
    std::optional<std::string> wantedFontName_;
};

}  // namespace pellum
