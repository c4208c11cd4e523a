/*
 * Builds and restores address text blocks, which all work through one text view shared by the
 * module and made on first need. A block keeps its own alignment and pushes it into the view
 * before use. Its text is stored as inherited RTF data, produced by running the string through
 * that view.
 */
#include "model/AddressGraphic.h"

#include "model/CanvasServices.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(AddressGraphic, TextGraphic, 420)

namespace {

kit::TextView* addressText = nullptr;

// The module's text view, made once (initClassVars of the address module).
void initAddressClassVars() {
    if (addressText) return;
    addressText = new kit::TextView(kit::Rect());
    addressText->richText = false;
    addressText->editable = false;
    addressText->selectable = false;
}

}  // namespace

Graphic* AddressGraphic::init() {
    initAddressClassVars();
    TextGraphic::init();
    interHeight_ = 0;
    return this;
}

kit::TextView* AddressGraphic::drawText() const {
    initAddressClassVars();
    addressText->setAlignment(align_);
    return addressText;
}

bool AddressGraphic::createIn(const kit::Event& event, GraphicCanvas* view) {
    // The base class tracks the mouse first, and only its resulting box is then replaced: a box at
    // 10, 20 of 100 by 40 becomes {10, 60, 175, 0}.
    bool inside = TextGraphic::createIn(event, view);
    // The lines start at the top left of what was marked: the click, or the dragged box.
    bounds_ = {bounds_.minX(), bounds_.maxY(), 175, 0};
    recalcOuterBounds();
    deselect();
    setFramed(false);
    return inside;
}

TextGraphic* AddressGraphic::initializeFieldEditor(kit::TextView* fe) {
    if (fe) fe->setAlignment(align_);
    return this;
}

AddressGraphic* AddressGraphic::newTextInFontXYWHInterHeightAlign(const std::string& text, GraphicCanvas* view,
                                                                  const kit::Font* font, float x, float y, float w,
                                                                  float h, float interHeight, int align) {
    // Must come first, since it resets the line height to 0 and would wipe the value set below.
    init();
    setFont(font);
    interHeight_ = interHeight;
    align_ = align;
    if (kit::View* v = view ? view->canvasView() : nullptr) kit::TextView::endEditingFor(v->window(), this);
    kit::TextView* t = drawText();
    t->richText = false;
    t->minSize = {w, h};
    t->horizontallyResizable = t->verticallyResizable = true;
    t->setString(text);
    t->selectAll();
    if (font) t->setFont(font);
    t->setAlignment(align_);
    // Taken after string, font and alignment are set, because the next block overwrites the shared
    // view.
    richTextData_ = t->RTF();
    bounds_ = {x, y, w, h};
    recalcOuterBounds();
    return this;
}

void AddressGraphic::encodeWithCoder(kit::Archiver& coder) const {
    TextGraphic::encodeWithCoder(coder);
    coder.encode("i", align_);
}

void AddressGraphic::initWithCoder(kit::Unarchiver& coder) {
    TextGraphic::initWithCoder(coder);
    align_ = 0;
    // Archives of class version 3 or lower hold no alignment, so reading one would consume the
    // value that follows; they keep 0.
    if (coder.versionForClassName("AddressGraphic") > 3) coder.decode("i", &align_);
    initAddressClassVars();
}

}  // namespace pellum
