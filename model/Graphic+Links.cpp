// Graphic: object links, the web link, attached records, the note, names and titles,
// inspector choice, colour drops and the shared values answered by address.
#include <QString>
#include <cmath>
#include <cstdio>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/Graphic.h"
#include "model/InspectorServices.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/PSWriter.h"

namespace pellum {

// ---- Object links ----------------------------------------------------------------------------

kit::Ref<DataLinkSelection> Graphic::selection() const {
    // "1 <identifier>" with its terminating zero byte.
    std::string text = "1 " + std::to_string(identifier_);
    std::vector<std::uint8_t> data(text.begin(), text.end());
    // The iterator range leaves out the string's terminator, so it is added by hand. Identifier 42
    // gives five bytes.
    data.push_back(0);
    return kit::make<DataLinkSelection>(std::move(data));
}

// With a link given, this asks whether it is the very object the graphic holds, broken or not.
// With null it asks whether the graphic has a link that is not broken.
Graphic* Graphic::graphicLinkedBy(const DataLink* l) {
    DataLink* own = link();
    if (l) return own == l ? this : nullptr;
    return own && own->disposition() != DataLink::Broken ? this : nullptr;
}

// Finds the link again by the graphic's selection, which is built from the identifier, so the
// identifier must still be the one the link was made with. A graphic that already has a link keeps
// it.
void Graphic::reviveLink(LinkManager* manager) {
    if (!manager || link()) return;
    kit::Ref<DataLink> l = manager->destinationLinkWithSelection(*selection());
    setLink(l.get());
}

void Graphic::readLinkFromPasteboardUsingManagerUseNewIdentifier(kit::Object* pasteboard, LinkManager* manager,
                                                                 bool useNewIdentifier) {
    // Taken before resetIdentifier, since the manager needs the selection the link was known by as
    // well as the new one. Read afterwards, both would name the new identifier.
    kit::Ref<DataLinkSelection> old = selection();
    if (!manager) return;
    if (useNewIdentifier) resetIdentifier();
    kit::Ref<DataLink> l = manager->addLinkPreviouslyAt(*old, pasteboard, *selection());
    setLink(l.get());
}

// Counterpart of wasRemovedFrom: a link broken on removal is registered again under the current
// selection. One that is not broken is left alone and so is not added twice.
void Graphic::wasAddedTo(GraphicCanvas* view) {
    LinkManager* manager = view ? view->linkManager() : nullptr;
    DataLink* l = link();
    if (manager && l && l->disposition() == DataLink::Broken) manager->addLink(l, *selection());
}

// The link is broken but not let go with setLink, so that wasAddedTo can pick it up if the graphic
// returns to a canvas.
void Graphic::wasRemovedFrom(GraphicCanvas* view) {
    (void)view;
    if (DataLink* l = link()) l->breakLink();
}

void Graphic::possiblyDrawLink(LinkManager* manager) {
    kit::PSContext* ctx = kit::PSContext::current();
    DataLink* l = link();
    if (!ctx || !ctx->isDrawingToScreen() || !l || !manager || !manager->areLinkOutlinesVisible()) return;
    kit::Rect r = l->linkRect();
    float x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    // Adding 0.99 before the floor rounds up without moving whole values: 20.5 becomes 21 and 20
    // stays 20.
    float x1 = std::floor(r.maxX() + 0.99f), y1 = std::floor(r.maxY() + 0.99f);
    ctx->gsave();
    ctx->setlinewidth(0);
    ctx->setColor(kit::Color::darkGray().get());
    float dash[2] = {2, 2};
    ctx->setdash(dash, 2, 0);
    ctx->rectstroke(x0, y0, x1 - x0, y1 - y0);
    ctx->grestore();
}

// Needs Command, a web record and a point in the unrotated frame. A link within the document
// counts as used whatever the seek does, while for an outside address the view's answer decides.
bool Graphic::handleEventAtInView(const kit::Event& event, kit::Point p, GraphicCanvas* view) {
    if (!view || !event.command() || !htmlRecord_ || !kit::mouseInRect(p, bounds_, false)) return false;
    if (htmlRecord_->linksToThisDoc()) {
        view->seekPageAnchor(htmlRecord_->pageNumber(), htmlRecord_->destinationAnchor());
        return true;
    }
    const auto& href = htmlRecord_->HREF();
    return view->openTheURL(href.value_or(std::string()));
}

// ---- Records and note ------------------------------------------------------------------------

void Graphic::setHtmlRecord(const HTMLRecord* record) { htmlRecord_ = record ? record->copy() : nullptr; }

// Keeps the result of the record's copy(), not the caller's object. Null removes the record.
void Graphic::setAnimationRecord(const AnimationRecord* record) {
    animationRecord_ = record ? record->copy() : nullptr;
}

// An empty note is stored as no note, because graphicName, formattedGraphicName and outputNote
// test only whether one is present.
void Graphic::setNote(const std::optional<std::string>& note) {
    if (!note || note->empty()) note_.reset();
    else note_ = *note;
}

std::string Graphic::noteCommentLine(const std::string& note) {
    // The leading newline starts the comment on a line of its own even if the output stands in the
    // middle of one.
    std::string line = "\n%% ";
    line.reserve(note.size() + 6);
    // The bytes are read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be
    // negative, fall below 0x20 and turn into blanks.
    for (unsigned char ch : note) line.push_back(ch < 0x20 || ch == 0x7F ? ' ' : char(ch));
    line.push_back('\n');
    return line;
}

// Writes for PostScript output alone; on screen, or with a context that is not a PSWriter, the
// note is skipped.
void Graphic::outputNote() const {
    if (!note_) return;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || ctx->isDrawingToScreen()) return;
    if (auto* writer = kit::cast<kit::PSWriter>(ctx)) writer->writeTrustedCode(noteCommentLine(*note_));
}

// ---- Names and titles --------------------------------------------------------------------------

std::string Graphic::title() const { return kit::localized("tamberLib", className()); }

namespace {

QString q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

// Lengths count UTF-16 units after decoding, not bytes, so a cut does not split a UTF-8 sequence.
// A string that fits comes back with its bytes untouched.
std::string Graphic::reduceStringToLength(const std::string& s, std::size_t n) {
    QString t = q(s);
    if (t.isEmpty()) return {};
    if (std::size_t(t.size()) > n) return t.left(qsizetype(n)).toStdString();
    return s;
}

// White space other than a plain space becomes one space per character, and runs are not merged:
// "a", tab, tab, "b", newline gives "a", two spaces, "b". A plain space at the end stays.
std::string Graphic::cleanedUpTitle(const std::string& s) {
    QString t = q(s);
    QString out;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar ch = t.at(i);
        if (ch != QChar(' ') && ch.isSpace()) {
            if (i == n - 1) break;  // a final one is dropped
            out.append(QChar(' '));
        } else {
            out.append(ch);
        }
    }
    return out.toStdString();
}

std::string Graphic::formattedTitle(const std::string& s) {
    QString t = q(s);
    if (t.isEmpty()) return {};
    // A longer title ends up 18 units long, the plus sign marking the cut; one of exactly 17 is
    // left whole. Cleaning comes after, so white space at the cut is no longer last and becomes a
    // space.
    if (t.size() > 17) t = t.left(17) + QChar('+');
    return cleanedUpTitle(t.toStdString());
}

// A note is answered bare, without the identifier, so two graphics with the same note share a
// name.
std::string Graphic::graphicName() const {
    if (note_) return *note_;
    return title() + "_" + std::to_string(identifier_);
}

std::string Graphic::formattedGraphicName() const {
    // The identifier follows the cut and is never shortened: note "Front elevation" with
    // identifier 12 gives "Front elev_12".
    return reduceStringToLength(note_ ? *note_ : title(), 10) + "_" + std::to_string(identifier_);
}

// Joins document, page and graphic. "Brochure2.draw" with page 0 and the graphic above gives
// "Brochure_01_Front elev_12": the extension goes, eight units stay and the page is counted from
// 1. Without a document the name starts with the underscore.
std::string Graphic::graphicNameForDocPage(const DocumentServices* doc, int page) const {
    std::string name = doc ? doc->docName() : std::string();
    auto dot = name.rfind('.');
    // A dot in first place is part of the name and not the start of an extension.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    char num[16];
    std::snprintf(num, sizeof num, "%02d", page + 1);
    return reduceStringToLength(name, 8) + "_" + num + "_" + formattedGraphicName();
}

// ---- Inspector choice ----------------------------------------------------------------------------

InspectorPane* Graphic::defaultInspector() const {
    InspectorServices* c = AppServices::shared().inspector();
    return c ? c->graphicInspector() : nullptr;
}

InspectorPane* Graphic::firstInspector() const {
    if (lastFirstInspector_) return lastFirstInspector_;
    return defaultInspector();
}

InspectorPane* Graphic::secondInspector() const {
    if (lastSecondInspector_) return lastSecondInspector_;
    InspectorServices* c = AppServices::shared().inspector();
    return c ? c->graphicInspector2() : nullptr;
}

// The pane is remembered only if it applies to this graphic; otherwise the memory is cleared and
// firstInspector falls back to the default. The pointer is not owned, so the pane must outlive its
// use here.
void Graphic::setLastFirstInspector(InspectorPane* pane) {
    InspectorServices* c = AppServices::shared().inspector();
    lastFirstInspector_ = c && c->appliesTo(pane, this) ? pane : nullptr;
}

void Graphic::setLastSecondInspector(InspectorPane* pane) {
    InspectorServices* c = AppServices::shared().inspector();
    lastSecondInspector_ = c && c->appliesTo(pane, this) ? pane : nullptr;
}

// ---- Colour drops ----------------------------------------------------------------------------------

void Graphic::acceptColorAtPoint(const kit::Color* c, kit::Point p) {
    // The same test as in whatWillBeColoredAt, so what is announced during a drag matches what the
    // drop colours.
    if (nearEdge(p)) {
        changeOutColor(c);
    } else {
        setFill(2);
        changeColor(c);
    }
}

// ---- Shared values answered by address ------------------------------------------------------------

kit::Point* Graphic::fillOffset() const {
    // One value serves all graphics that do not override this, so a write through the pointer is
    // seen by all of them. The radius pointers below work alike.
    static kit::Point offset{0.3f, 0.3f};
    return &offset;
}

float* Graphic::radiusPtr() const {
    static float value = 10;
    return &value;
}

float* Graphic::relativeRadiusPtr() const {
    static float value = 20;
    return &value;
}

float* Graphic::interHeightPtr() const {
    static float value = 0;
    // Reset on each call, so a value written through the pointer earlier does not survive and the
    // answer agrees with interHeight().
    value = 0;
    return &value;
}

}  // namespace pellum
