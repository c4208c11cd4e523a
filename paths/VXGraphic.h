// VXGraphic: one line of text in one font, drawn through the effects of MetaGraphic: straight
// with copies, as a rose, round a full circle, over a half circle or round the outside of a
// circle. Each string unit (UTF-16 code unit) may carry a kerning offset; characters are
// walked as composed character sequences (grapheme clusters).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "paths/MetaGraphic.h"
#include "platform/appkit/TextView.h"

namespace pellum {

// A range of string units with an amount, for kernBy and kernTo.
struct KernRange {
    int first = 0;
    int last = 0;
    float amount = 0;
};

class VXGraphic : public MetaGraphic, public kit::TextDelegate {
    KIT_CLASS(VXGraphic)
public:
    VXGraphic();
    static void initialize();

    // One composed character sequence: where it starts and how long it is in string units,
    // and its text.
    struct Sequence {
        int start = 0;
        int length = 0;
        std::string utf8;
    };

    // ---- Class --------------------------------------------------------------------------
    const kit::Class& plainGraphic() const override;
    bool isEditable() const override { return true; }
    std::string cursor() const override { return "IBeam"; }
    // The font manager's selected font, else the user font of 24 points.
    static kit::Ref<kit::Font> selectedFont();
    // The user's font of that size.
    static kit::Ref<kit::Font> userFontOfSize(float size);
    // Finds the font of a name read from a document; nil when there is none of that name.
    // Replaceable (tests stand for fonts that are missing).
    using FontFinder = std::function<kit::Ref<kit::Font>(const std::string& name, float size)>;
    static FontFinder& fontFinder();
    static kit::Ref<kit::Font> findFont(const std::string& name, float size);

    // ---- Life ---------------------------------------------------------------------------
    VXGraphic* init() override;
    void setInitialBounds() override;
    bool isValid() override { return true; }
    bool hasText() const override { return true; }
    bool okToNotScale() const override { return false; }
    bool canBeEditedBy(const kit::Class* tool) const override;
    bool noSpecialEffects() const override;
    std::string title() const override;
    // No text, or all of it deleted in the editor (the text stays for undo to bring back).
    bool isEmpty() const { return string_.empty() || emptiedByEdit_; }

    // ---- Colour ---------------------------------------------------------------------------
    void setTextColor(const kit::Color* c) override;
    void changeColor(const kit::Color* c) override;

    // ---- Text -------------------------------------------------------------------------------
    std::string string() const override { return string_; }
    void setStringValue(const std::string& s) override { setStringValueAndFree(s, true); }
    void setStringValueAndFree(const std::optional<std::string>& s, bool freeOld);
    void checkIfUnicode();
    void checkForBadChars();
    int getNumCharsInString();
    void getRenderDict();
    void reestablishVars();
    bool isUnicode() const { return isUnicode_; }
    int numChars() const { return numChars_; }
    // Length of the text in string units.
    int length() const { return int(units_); }
    const std::vector<Sequence>& sequences() const { return seqs_; }
    const std::string& cbuf() const { return cbuf_; }
    // The text attributes used for text outside the fonts' 8-bit encoding.
    struct RenderDict {
        kit::Ref<kit::Font> font;
        kit::Ref<kit::Color> foregroundColor;
    };
    const std::optional<RenderDict>& renderDict() const { return renderDict_; }

    void setEffect(int e) override;

    // ---- Font -------------------------------------------------------------------------------
    kit::Ref<kit::Font> font() const override { return font_; }
    float fontSize() const override { return font_ ? font_->pointSize() : 0; }
    void setFont(const kit::Font* f) override;
    void getNewFontSize(const float* s) override;
    void changeFontSize(const float* s) override { getNewFontSize(s); }
    void changeFont(const kit::Font* f) override;
    int numBytesInChar() const;
    // The font name the graphic was stored with when that font was missing; written back
    // in its place so that nothing is lost.
    const std::optional<std::string>& wantedFontName() const { return wantedFontName_; }

    // ---- Kerning ------------------------------------------------------------------------------
    const std::vector<float>* kernArray() const { return kernArray_ ? &*kernArray_ : nullptr; }
    void getKernArray();
    void growKernArrayToSize(int n);
    void setKernArray(const std::vector<float>& a) { kernArray_ = a; }
    std::optional<std::vector<float>> copyKernArray() const;
    void changeUseKern(bool flag);
    void resetKernArray() { changeUseKern(false); }
    float kernForWhere(int index) const;
    void factorKernArray(const float* f);
    void kernBy(const KernRange* r);
    void kernTo(const KernRange* r);
    float kernTotal() const;

    // ---- Scaling, hit testing, effects ------------------------------------------------------
    void updateScaleAfterResize() override;
    bool hit(kit::Point p) const override;
    void takeEffectsFrom(const Graphic* other) override;

    // ---- Export -------------------------------------------------------------------------------
    void writeASCIIToData(std::string& data) const;

    // ---- Layout and bounds --------------------------------------------------------------------
    void getLowestTallest(float* below, float* above) const;
    void getBBoxOffsetsForChar(float* left, float* right, const std::string& ch) const;
    void getXYAboveBelowYOff(float* x, float* y, float* above, float* below, float* yOff) const;
    float baseline() const;
    // False (and a 0 x 0 size) for an empty text.
    bool getBasicSizeCapHeightAndAdjust(kit::Size* size, float* capHeight, float* adjust) const;
    void getEffectedSize(kit::Size* size) const;
    void getDrawRect();
    void getDrawRectFromScratch();
    void fixUpRects();
    void getReadyToDisplay() override;
    void display() override { getReadyToDisplay(); }
    void niceDisplay() override { getReadyToDisplay(); }
    void getCopyRect() override;
    void getSkewRectForAngleCapHeightYoffset(kit::Rect* r, float skx, float sky, float angle, float cap,
                                             float desc) const;
    void unscale(const GraphicCanvas* view) override;
    // Width of a sequence in the font.
    float widthOf(const std::string& ch) const;

    // ---- Drawing ------------------------------------------------------------------------------
    // With its offscreen image made here, a band only composites it and touches no font.
    bool prepareToDrawOnThreads() override;
    // Its image made by the first band that meets it (fonts serve each thread), unless it
    // is drawn from its text each time or a pattern's shared graphics fill it.
    bool readiesOnBandThread() const override;
    void emitPS() override;
    void drawPath() override;
    void drawPathAndStroke() override;
    void drawPathAndFill() override;
    void doTransforms(float n = 0) override;
    void inverseTransforms(float n = 0) override;
    float drawResizingLineWidth() const override { return 0; }
    void kernShow();
    void kernCharpathAndFill(bool flag);

    // ---- Editing ------------------------------------------------------------------------------
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
    // The click of the tool at a point already in the canvas.
    bool createAt(kit::Point p, GraphicCanvas* view);
    bool autoCreateIn(GraphicCanvas* view);
    // Editing in place with the window's field editor: plain black text on white in the
    // graphic's font, handed back as text and font at the end.
    bool editIn(GraphicCanvas* view) override { return editIn(nullptr, view); }
    bool editIn(const kit::Event* event, GraphicCanvas* view);
    void prepareFieldEditor();
    void resignFieldEditor();
    void textDidEndEditing(kit::TextView* sender) override;
    void editorFrameChanged(kit::TextView* editor);
    void updateEditingViewRect(const kit::Rect& r);
    kit::TextView* fieldEditorInUse() const { return fe_; }
    const kit::Rect& lastEditingFrame() const { return lastEditingFrame_; }

    // ---- Outlines -------------------------------------------------------------------------------
    // One closed path per contour of each character, lying on the front copy's drawn glyphs
    // (flips, rotation, scale and glyph skew included; other layouts as straight text).
    void makeOutlineInView(GraphicCanvas* view) override;
    // The matrix from the straight text's space (baseline origin at the start of the front
    // copy) to the page.
    kit::Matrix textToPage() const;

    // ---- Text art of the older product (VXGraphic+Legacy.cpp) ------------------------------
    // A new graphic from a text-art record; kit::ArchiveError for a damaged one.
    static kit::Ref<VXGraphic> newFromVellixGraphic(const kit::Bytes& record);
    // The graphic of a "VXimage" file's bytes: version 0 or 1, then the record.
    static kit::Ref<VXGraphic> newVXGfromVXImageData(const kit::Bytes& data);
    // The graphic of a "VXimage" file centred on the point; null (the reason in *error)
    // when the file cannot be read.
    static kit::Ref<VXGraphic> newVXGfromVXImageFileAt(const std::string& path, kit::Point p,
                                                       std::string* error = nullptr);
    // Reads the record's scales and inner archive into this graphic.
    VXGraphic* readVXGinfo(kit::Unarchiver& coder);

    // ---- Archive ------------------------------------------------------------------------------
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    void rebuildSequences();
    // The fill, shadow and outline treatment of one copy; show draws its text.
    struct CopyPaint;
    void paintCopy(const CopyPaint& p, int i, const kit::Color* plainColor, const std::function<void()>& show,
                   const std::function<void(bool)>& path, const std::function<void()>& fillRect);

    std::string string_;
    std::optional<std::vector<float>> kernArray_;
    kit::Ref<kit::Font> font_;
    bool isUnicode_ = false;
    std::optional<RenderDict> renderDict_;
    int numChars_ = 0;
    std::string cbuf_;
    std::size_t units_ = 0;
    std::vector<Sequence> seqs_;
    std::optional<std::string> wantedFontName_;
    GraphicCanvas* graphicView_ = nullptr;
    kit::View* editView_ = nullptr;
    kit::TextView* fe_ = nullptr;
    kit::Rect lastEditingFrame_;
    bool emptiedByEdit_ = false;
};

}  // namespace pellum
