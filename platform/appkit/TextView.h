// A view of styled text: RTF in and out, attribute commands on the selection, sizing to
// the text and drawing through the current PostScript context.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/appkit/Dragging.h"
#include "platform/appkit/TextLayout.h"
#include "platform/appkit/TextStorage.h"
#include "platform/appkit/View.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace kit {

class FontManager;
class TextView;
class Window;

// What a text view tells the object it edits for.
class TextDelegate {
public:
    virtual ~TextDelegate() = default;
    // The view gave up the keyboard (a click elsewhere, another edit, the end of editing).
    virtual void textDidEndEditing(TextView* sender) = 0;
    // The selection moved or the text under it changed (a click, a key, an edit, a paste).
    virtual void textViewDidChangeSelection(TextView* sender) { (void)sender; }
};

// A window delegate that supplies the field editors of its window.
class FieldEditorSupplier {
public:
    virtual ~FieldEditorSupplier() = default;
    // The field editor for the object; null for the window's own.
    virtual TextView* windowWillReturnFieldEditorToObject(Window* window, Object* client) = 0;
};

struct TextRange {
    size_t location = 0;
    size_t length = 0;
};

// What a text view does with a drag of the types it registered; registered by the module
// that handles them.
class TextDropHandler {
public:
    virtual ~TextDropHandler() = default;
    virtual int draggingEntered(TextView& view, DraggingInfo& info) = 0;
    virtual bool performDragOperation(TextView& view, DraggingInfo& info) = 0;
    virtual void concludeDragOperation(TextView& view, DraggingInfo& info) = 0;
};

class TextView : public View, public DraggingDestination {
    KIT_CLASS(TextView)
public:
    explicit TextView(const Rect& frame = {});
    ~TextView() override;

    TextStorage& textStorage() { return storage_; }
    const TextStorage& textStorage() const { return storage_; }
    // Replaces the whole text by the RTF; damaged RTF leaves the view empty and answers false.
    bool replaceWithRTF(std::string_view rtf);
    std::string RTF() const;
    std::string string() const { return storage_.utf8(); }
    // Replaces the whole text by the string in the typing attributes.
    void setString(std::string_view utf8);
    // Replaces the selection by the string in the typing attributes.
    void insertText(std::string_view utf8);

    TextRange selectedRange() const { return selection_; }
    // Kept inside the text; the delegate is told.
    void setSelectedRange(TextRange r);
    void selectAll() { setSelectedRange({0, storage_.length()}); }
    TextAttributes& typingAttributes() { return typing_; }

    // The font at the start of the selection (the typing font of an empty text).
    Ref<Font> font() const;
    // The whole text and the typing attributes.
    void setFont(const Font* f);
    void setTextColor(const Color* c);
    void setAlignment(int alignment);
    int alignment() const;
    // Commands on the selection.
    void changeFont(const FontManager& manager);
    void setSelectionColor(const Color* c);
    void underline();
    void superscript();
    void subscript();
    void unscript();
    void alignLeft() { setSelectionAlignment(LeftTextAlignment); }
    void alignRight() { setSelectionAlignment(RightTextAlignment); }
    void alignCenter() { setSelectionAlignment(CenterTextAlignment); }
    void alignJustified() { setSelectionAlignment(JustifiedTextAlignment); }
    void setSelectionAlignment(int alignment);

    // Text container and sizing.
    Size containerSize() const { return container_; }
    void setContainerSize(Size s) { container_ = s; invalidate(); }
    bool widthTracksView = true;
    bool heightTracksView = false;
    bool horizontallyResizable = false;
    bool verticallyResizable = true;
    Size minSize{0, 0};
    Size maxSize{1e6f, 1e6f};
    bool drawsBackground = false;
    bool richText = true;
    bool editable = false;
    bool selectable = false;
    bool fieldEditor = false;
    bool usesFontPanel = true;

    void setFrame(const Rect& frame) override;
    void setFrameSize(Size size) override;
    // The text laid out to the container (the frame's width when it follows it).
    const TextLayout& layout() const;
    Size usedSize() const { return layout().usedSize(); }
    // Frame resized to the text within the minimum and maximum sizes, in the directions
    // the view may grow.
    void sizeToFit();
    // Draws the text at the frame into the current context.
    void drawRect(const Rect& rect) override;
    void drawInto(PSContext& ctx) const;

    // Drops: the types taken (none: drags pass to the views below) and the handler of all
    // text views (not owned; null: no drop is taken).
    void registerForDraggedTypes(std::vector<std::string> types) { draggedTypes_ = std::move(types); }
    std::vector<std::string> registeredDraggedTypes() const override { return draggedTypes_; }
    int draggingEntered(DraggingInfo& info) override;
    bool performDragOperation(DraggingInfo& info) override;
    void concludeDragOperation(DraggingInfo& info) override;
    static TextDropHandler*& dropHandler();

    // Told after every change of the frame (the frame-change notification).
    std::function<void(TextView*)> onFrameChange;

    // Editing with the keyboard and the mouse.
    TextDelegate* delegate() const { return delegate_; }
    void setDelegate(TextDelegate* d) { delegate_ = d; }
    bool acceptsFirstResponder() const override { return editable || selectable; }
    bool resignFirstResponder() override;
    void keyDown(const Event& e) override;
    void mouseDown(const Event& e) override;
    void deleteBackward();
    void deleteForward();
    // The general pasteboard: the selection as RTF (rich text only) and plain text; paste
    // takes RTF when the view is rich, else the text. Also the actions "copy:", "cut:",
    // "paste:".
    virtual void copy(Object* sender = nullptr);
    virtual void cut(Object* sender = nullptr);
    virtual void paste(Object* sender = nullptr);
    bool writeSelectionTo(class Pasteboard* pasteboard) const;
    bool readSelectionFrom(class Pasteboard* pasteboard);
    // Told after its storage was changed from outside: lays out, resizes and redraws.
    void didChangeText();

    // The window's field editor for the client: the delegate's (FieldEditorSupplier),
    // else the window's own, made when create is set.
    static TextView* fieldEditorForObject(Window* window, bool create, Object* client);
    // Ends the editing in the window: the text view that has the keyboard gives it up.
    static void endEditingFor(Window* window, Object* client);

private:
    float layoutWidth() const;
    void invalidate() { layout_.reset(); }
    void changed();
    // After an edit: the frame grown or shrunk to the text, keeping its top, and the area redrawn.
    void edited();
    Rect selectionOrAll() const;
    void setSelectedRangeQuietly(TextRange r);
    void selectionDidChange();
    template <class F> void modifySelection(F f);

    TextStorage storage_;
    TextAttributes typing_;
    TextRange selection_;
    // The end of the selection that Shift with an arrow key leaves where it is.
    size_t selectionAnchor_ = 0;
    TextDelegate* delegate_ = nullptr;
    std::vector<std::string> draggedTypes_;
    bool resigning_ = false;
    Size container_{1e6f, 1e6f};
    mutable std::unique_ptr<TextLayout> layout_;
};

RGBColor rgbOf(const Color* c);

}  // namespace kit
