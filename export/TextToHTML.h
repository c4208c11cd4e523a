// TextToHTML: the rich text of one text graphic as HTML 3.2 text. Font changes become
// FONT elements with SIZE, FACE and COLOR, bold and italic fonts B and I, centred
// paragraphs CENTER, underlined runs the links of the graphic's text-link records, and
// special characters entities. "HTMLEncoding" 2 and below writes characters above 127 as
// numeric references; above 2 they stay characters (UTF-8 here; the page writer converts).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/appkit/TextStorage.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"

namespace pellum {

class DocumentVellix;
class GraphicViewTamberDesign;
class HTMLRecord;
class PageHtmlRecord;
class TextGraphic;

class TextToHTML : public kit::Object {
    KIT_CLASS(TextToHTML)
public:
    TextToHTML() = default;

    // The HTML of the graphic's text; "" (with a log line) when it cannot be read.
    static std::string HTMLForTextGraphicInPRecordForForView(TextGraphic* graphic, const std::string& folder,
                                                            PageHtmlRecord* record, DocumentVellix* doc,
                                                            GraphicViewTamberDesign* view);
    // The HTML of RTF data, as the text of a graphic without links; the record gives the
    // colours (null: black text, blue links). encoding < 0 reads "HTMLEncoding".
    static std::string HTMLForRTF(std::string_view rtf, PageHtmlRecord* record = nullptr, int encoding = -1);

    TextToHTML* initForTextGraphicInPRecordForForView(TextGraphic* graphic, const std::string& folder,
                                                      PageHtmlRecord* record, DocumentVellix* doc,
                                                      GraphicViewTamberDesign* view);
    // Reads the RTF; links come from the web record (may be null).
    TextToHTML* initForRTFLinksPRecordForEncoding(std::string_view rtf, HTMLRecord* links, PageHtmlRecord* record,
                                                  DocumentVellix* doc, int encoding);
    std::string spitOutHTMLCode();
    std::string getHTMLCode();

    int encoding() const { return encoding_; }

    // Fonts.
    static int htmlFontSizeForPointSize(float pointSize);
    static std::string faceStringForFont(const std::string& postScriptName);
    static std::string faceStringForFamily(const std::string& family);
    static std::string otherFontsForFont(const std::string& family);
    static bool stringContains(const std::string& s, const std::string& part);
    static bool isBold(const std::string& postScriptName);
    static bool isOblique(const std::string& postScriptName);
    // The substitute face lists, in their table order.
    static const std::array<const char*, 7>& fontFamilyPals();

    // Characters.
    static bool isSymbolCharacter(char32_t c);
    // The byte of the character in the Symbol encoding; 0 when it has none.
    static int symbolByteForUnichar(char32_t c);
    int ISOCharForUnichar(char32_t c) const;
    std::optional<std::string> htmlStringForHiCodeUnichar(char32_t c) const;

    static bool colorEquals(const kit::RGBColor& a, const kit::RGBColor& b) { return a == b; }

private:
    void analyzeAndOutput(char32_t c);
    void putUnichar(char32_t c);
    void putChar(char c) { html_.push_back(c); }
    void putString(std::string_view s) { html_.append(s); }
    void startFont(const kit::TextAttributes& font, const std::string& color, bool finishOld);
    void endFont() { putString("</FONT>"); fontOpen_ = false; }
    void outputLinkAndAnchor(const std::string& href, const std::string& anchor);
    void endLink() { putString("</A>"); inLink_ = false; }

    std::string html_;
    std::optional<kit::TextStorage> text_;
    kit::Ref<HTMLRecord> links_;
    PageHtmlRecord* pRecord_ = nullptr;
    DocumentVellix* document_ = nullptr;
    int encoding_ = 2;
    bool fontOpen_ = false, boldOpen_ = false, italicOpen_ = false, centerOpen_ = false, inLink_ = false;
};

}  // namespace pellum
