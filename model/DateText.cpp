/*
 * Keeps the text of a date graphic in step with a day number and a format code. The day comes from
 * clock(); getCurrentTime() stores it in lastUpdateTime_ and reports a change, and
 * setNewDateString() turns the stored day into text in the present font. A graphic that updates
 * itself refreshes the day before it is drawn, and the archive code carries the format, the day
 * and the flags.
 */
#include "model/DateText.h"

#include "model/BitSwap.h"
#include "model/DateFunctions.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(DateText, TextGraphic, 420)

bool isEuroFormat(int format) { return format > 5; }

std::function<int()>& DateText::clock() {
    static std::function<int()> c = [] { return today(); };
    return c;
}

DateText* DateText::initFrameInFont(const kit::Rect& frame, GraphicCanvas* view, const kit::Font* font) {
    (void)view;
    init();
    bounds_ = frame;
    recalcOuterBounds();
    setFont(font);
    dateFormat_ = 5;
    dFlags_ |= DFlags::updateDate;
    // Comes last, since the text is built from the font and format set above; it is built only if
    // today differs from lastUpdateTime_.
    updateCurrentTime();
    return this;
}

std::string DateText::title() const { return kit::localized("tamberLib", "Date Marker"); }

const std::string& DateText::stringValueForTime(int dayNumber) const {
    static std::string buffer;
    return getStringValueForDate(buffer, dayNumber, dateFormat_ == -2 ? 1 : dateFormat_);
}

bool DateText::getCurrentTime() {
    int now = clock()();
    if (now == lastUpdateTime_) return false;
    lastUpdateTime_ = now;
    return true;
}

DateText* DateText::setNewDateString() {
    kit::Rect kept = bounds_;
    std::string text = stringValueForTime(lastUpdateTime_);
    // No view: sizing to the page would scroll the document, and the box is put back anyway.
    kit::Ref<kit::Font> f = font();
    setTextFontAlignmentView(text, f.get(), textAlignment(), nullptr);
    bounds_ = kept;
    recalcOuterBounds();
    return this;
}

void DateText::updateCurrentTime() {
    if (getCurrentTime()) setNewDateString();
}

bool DateText::prepareToDrawOnThreads() {
    if (alwaysUpdate()) updateCurrentTime();
    return TextGraphic::prepareToDrawOnThreads();
}

bool DateText::draw() {
    // Off the main thread the text stays as prepareToDrawOnThreads() left it, because a refresh
    // changes the text and bounds_.
    if (alwaysUpdate() && onMainThread()) updateCurrentTime();
    return TextGraphic::draw();
}

void DateText::setDateFormat(int format) {
    dateFormat_ = format;
    // The result is ignored: the same day in a new format still needs new text.
    getCurrentTime();
    setNewDateString();
}

void DateText::setAlwaysUpdate(bool flag) {
    if (flag) dFlags_ |= DFlags::updateDate;
    else dFlags_ &= ~DFlags::updateDate;
}

DateText* DateText::setNeedsUpdate(bool flag) {
    if (flag) dFlags_ |= DFlags::needsUpdate;
    else dFlags_ &= ~DFlags::needsUpdate;
    return this;
}

void DateText::writeDFlags(kit::Archiver& coder) const {
    unsigned char update = alwaysUpdate() ? 1 : 0, needs = needsUpdate() ? 1 : 0;
    coder.encode("CC", update, needs);
}

void DateText::readDFlags(kit::Unarchiver& coder) {
    unsigned char update = 0, needs = 0;
    coder.decode("CC", &update, &needs);
    setAlwaysUpdate(update != 0);
    setNeedsUpdate(needs != 0);
}

void DateText::encodeWithCoder(kit::Archiver& coder) const {
    TextGraphic::encodeWithCoder(coder);
    coder.encode("ii", dateFormat_, lastUpdateTime_);
    writeDFlags(coder);
}

void DateText::initWithCoder(kit::Unarchiver& coder) {
    TextGraphic::initWithCoder(coder);
    // Before version 300 the flags come first, as one short; later the format and day come first
    // and the flags follow as two bytes.
    if (coder.versionForClassName("DateText") < 300) {
        short flags = 0;
        coder.decode("sii", &flags, &dateFormat_, &lastUpdateTime_);
        dFlags_ = TBSwapShortBitFields(static_cast<std::uint16_t>(flags));
    } else {
        coder.decode("ii", &dateFormat_, &lastUpdateTime_);
        readDFlags(coder);
    }
    // Has to follow the reading of the flags, which would overwrite it; the stored needsUpdate bit
    // therefore has no effect.
    setNeedsUpdate(true);
}

}  // namespace pellum
