// TextGraphic: a block of styled text on the page. The text is kept only as RTF; the
// shared text views of the class load it for every measurement, query, change and draw.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/Graphic.h"
#include "platform/appkit/TextView.h"

namespace kit {
class TextLayout;
}


namespace kit {
class Pasteboard;
}

namespace pellum {

class TextLinkRecord;
struct LaidOutText;

class TextGraphic : public Graphic, public kit::TextDelegate {
    KIT_CLASS(TextGraphic)
public:
    using Graphic::draw;
    using Graphic::setTextAlignment;

    TextGraphic();
    ~TextGraphic() override;
    Graphic* init() override;
    TextGraphic* initEmpty();
    TextGraphic* finishedWithInit() { return this; }
    // Text loaded from the data (RTF or plain text) and sized; empty without data.
    TextGraphic* initFromDataIn(const std::string* data, GraphicCanvas* view);
    // The file's bytes through initFromDataIn; false (an empty graphic, *error the reason)
    // when it cannot be read.
    bool initWithContentsOfFileIn(const std::string& path, GraphicCanvas* view, std::string* error = nullptr);
    TextGraphic* initRawRTFInAndKeepIt(const std::string& text, GraphicCanvas* view, bool keep);
    // Replaces the text; nil changes nothing.
    TextGraphic* doInitFromData(const std::string* data);
    kit::Rect reinitFromData(const std::string& data);
    bool reinitFromFile(const std::string& path, kit::Rect* extended);
    // The pasteboard's RTF, else its plain string (UTF-8) in the user font; false when it
    // offers neither (or an empty string).
    static bool canInitWithPasteboard(kit::Pasteboard& pasteboard);
    bool initWithPasteboardIn(kit::Pasteboard& pasteboard, GraphicCanvas* view);
    // The text replaced by the pasteboard's; a zero rectangle (nothing changed) without text.
    kit::Rect reinitWithPasteboard(kit::Pasteboard& pasteboard);

    // The shared views: drawText draws, drawText2 converts and measures, tempText takes
    // attribute changes and queries.
    static void initClassVars();
    static kit::TextView* drawText();
    static kit::TextView* drawText2();
    static kit::TextView* tempText();
    static void configureTextView(kit::TextView* view, bool fixedHeight);

    const kit::Class& plainGraphic() const override { return classObject(); }
    bool isEditable() const override { return true; }
    std::string cursor() const override { return "IBeam"; }

    // Content.
    TextGraphic* setTextFontAlignmentView(const std::string& text, const kit::Font* font, int alignment,
                                          GraphicCanvas* view);
    TextGraphic* setTextFontAlignment(const std::string& text, const kit::Font* font, int alignment);
    TextGraphic* setTextFont(const std::string& text, const kit::Font* font) {
        return setTextFontAlignment(text, font, -23);
    }
    TextGraphic* setTextAlignment(const std::string& text, int alignment);
    TextGraphic* setString(const std::string& text);
    void setStringValue(const std::string& text) override { setString(text); }
    const std::optional<std::string>& richTextData() const { return richTextData_; }
    void setRichTextData(std::optional<std::string> data) { richTextData_ = std::move(data); }
    bool isEmpty() const { return !richTextData_; }
    std::string string() const override;
    kit::Ref<kit::Font> font() const override;
    void setFont(const kit::Font* f) override { font_ = const_cast<kit::Font*>(f); }
    // Every run of the text in the font's face and size.
    void changeFont(const kit::Font* f) override;
    // Every run's font converted by the manager.
    void changeFontWith(const kit::FontManager& manager);
    int textAlignment() const override;
    void setTextAlignment(int alignment) override;
    kit::Ref<kit::Color> textColor() const override { return color_; }
    void setTextColor(const kit::Color* c) override;
    void acceptColorAtPoint(const kit::Color* c, kit::Point p) override;
    // Runs the operation on the whole text selected in tempText, then keeps the result.
    void performTextMethodWith(const std::function<void(kit::TextView&)>& method);
    float baseline() const;
    void moveBaselineTo(const kit::Point* p);
    bool writeRTFToText(kit::TextView* view) const;
    void writeRTFToData(std::string& data) const;
    void writeASCIIToData(std::string& data) const;
    std::string title() const override;

    // Fixed traits.
    void setRotation(float degrees) override;
    void changeRotation(const float* p) override { (void)p; }
    float rotation() const override { return 0; }
    bool isOpaque() const override { return false; }
    bool isValid() override { return true; }
    bool hasText() const override { return true; }
    bool useOutline() const override { return isFramed(); }
    bool mightBeLinked() const override { return mightBeLinked_; }
    DataLink* link() const override { return link_.get(); }
    void setLink(DataLink* link) override;

    // Drawing.
    bool draw() override;
    // Lays the text out here, for drawing on other threads.
    bool prepareToDrawOnThreads() override;
    // Whether this is the thread the program's objects live on (band threads only draw).
    static bool onMainThread();
    void drawBorder();
    kit::Rect extendedBounds() const override;
    // Bounds sized to the text in the view (or a 576 by 792 page without one).
    void adjustFrameAsNeededInText(GraphicCanvas* view, kit::TextView* text);

    // Editing in place (TextGraphic+Editing.cpp).
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
    bool editIn(GraphicCanvas* view) override { return editIn(nullptr, view); }
    bool editIn(const kit::Event* event, GraphicCanvas* view);
    void prepareFieldEditor();
    void resignFieldEditor();
    void textDidEndEditing(kit::TextView* sender) override;
    void editorFrameChanged(kit::TextView* editor);
    void updateEditingViewRect(const kit::Rect& r);
    // The field editor takes dropped colours and web addresses.
    virtual TextGraphic* initializeFieldEditor(kit::TextView* fe);
    // A plain text graphic being edited has the inspector show the link at the selection.
    void selectionChanged(kit::TextView* fe);
    void textViewDidChangeSelection(kit::TextView* sender) override { selectionChanged(sender); }
    TextGraphic* setAttributesOfFieldEditor(kit::TextView* fe) { (void)fe; return this; }
    virtual bool isMonoFont() const { return false; }
    virtual bool isRichText() const { return true; }
    static kit::Ref<kit::Font> selectedFont();
    bool canBeEditedBy(const kit::Class* tool) const override;
    bool handleEventAtInView(const kit::Event& event, kit::Point p, GraphicCanvas* view) override;
    void setGraphicView(GraphicCanvas* view) override { graphicView_ = view; }
    GraphicCanvas* graphicView() const { return graphicView_; }
    kit::TextView* fieldEditorInUse() const { return fe_; }
    bool isEditing() const { return fe_ != nullptr; }

    // Text links.
    static void insertLinksIntoOffset(kit::Array* links, kit::TextStorage& storage, size_t offset);
    static kit::Ref<kit::Array> linkListInRangeInStorage(const kit::TextRange& range, const kit::TextStorage& storage);
    void insertLinksIntoEditingText(kit::TextView* view);
    void retrieveLinksListFromText(kit::TextView* view);

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;
    bool isEqual(const kit::Object* other) const override;

protected:
    std::optional<std::string> richTextData_;
    mutable kit::Ref<kit::Font> font_;
    kit::View* editView_ = nullptr;
    GraphicCanvas* graphicView_ = nullptr;
    kit::TextView* fe_ = nullptr;
    kit::Ref<DataLink> link_;
    bool mightBeLinked_ = false;
    kit::Rect lastEditingFrame_;
    // The text laid out for its RTF at its width, kept while they stay: for the band
    // threads, and redraws on this one.
    std::shared_ptr<const LaidOutText> laidOut_;

private:
    const kit::TextLayout* layoutHere();
};

}  // namespace pellum
