// Font names by family and traits, the selected font, and font conversion for text.
#pragma once

#include <string>
#include <string_view>

#include "platform/graphics/Font.h"

namespace kit {

class FontManager {
public:
    static FontManager& sharedFontManager();

    // The PostScript name of the face of a family with the traits ("Times", bold ->
    // "Times-Bold"); a family that no installed face carries gets the family without
    // spaces and a style suffix.
    static std::string postScriptName(std::string_view family, bool bold, bool italic);
    // The PostScript name of the face of a family with a style name ("Bold Italic").
    static std::string postScriptNameForFamilyStyle(std::string_view family, std::string_view style);
    // The family and traits of a face named by its PostScript name.
    static void familyAndTraits(std::string_view postScriptName, std::string* family, bool* bold, bool* italic);

    // The font shown as selected (nil when none).
    const Ref<Font>& selectedFont() const { return selected_; }
    void setSelectedFont(const Ref<Font>& f, bool isMultiple);
    bool isMultiple() const { return multiple_; }

    // What convertFont does to the fonts of the text it is sent to.
    enum class Change { None, Face, AddBold, RemoveBold, AddItalic, RemoveItalic, Size, Bigger, Smaller };
    void setChange(Change c) { change_ = c; }
    // The face chosen in the font panel (Face) and the size it asks for (Face and Size).
    void chooseFace(const std::string& postScriptName, float size);
    void chooseSize(float size);
    // f converted by the pending change.
    std::string convertFontName(const std::string& postScriptName) const;
    float convertFontSize(float size) const;
    Ref<Font> convertFont(const Ref<Font>& f) const;

private:
    Ref<Font> selected_;
    bool multiple_ = false;
    Change change_ = Change::None;
    std::string face_;
    float size_ = 12;
};

}  // namespace kit
