// DateText: a text graphic that shows a date in one of nine formats: today's, brought up
// to date when drawn on a new day, or a fixed one.
#pragma once

#include <functional>
#include <string>

#include "model/DateTextAttributes.h"
#include "model/TextGraphic.h"

namespace pellum {

class DateText : public TextGraphic, public DateTextAttributes {
    KIT_CLASS(DateText)
public:
    using Graphic::draw;

    struct DFlags {
        static constexpr std::uint16_t updateDate = 1u << 0;
        static constexpr std::uint16_t needsUpdate = 1u << 1;
    };

    DateText* initFrameInFont(const kit::Rect& frame, GraphicCanvas* view, const kit::Font* font);
    std::string title() const override;

    // The day in the graphic's format (format 1 for -2) in a buffer of the class that the
    // next call overwrites.
    const std::string& stringValueForTime(int dayNumber) const;
    // Takes today's day number; true when it differs from the day shown.
    bool getCurrentTime();
    DateText* setNewDateString();
    void updateCurrentTime();
    bool draw() override;
    // The date brought up to day here: band threads only draw the text.
    bool prepareToDrawOnThreads() override;

    void setDateFormat(int format) override;
    int dateFormatTag() const override { return dateFormat_; }
    void setAlwaysUpdate(bool flag) override;
    bool alwaysUpdate() const override { return dFlags_ & DFlags::updateDate; }
    DateText* setNeedsUpdate(bool flag);
    bool needsUpdate() const { return dFlags_ & DFlags::needsUpdate; }
    int lastUpdateTime() const { return lastUpdateTime_; }
    void writeDFlags(kit::Archiver& coder) const;
    void readDFlags(kit::Unarchiver& coder);
    DateText* formatter() { return this; }
    kit::Object* fieldRep() const override { return const_cast<DateText*>(this); }

    // Today's day number (the date module's today; tests set another clock).
    static std::function<int()>& clock();

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    std::uint16_t dFlags_ = 0;
    int lastUpdateTime_ = 0;
    int dateFormat_ = -2;
};

// YES for the day-first formats 6 to 9.
bool isEuroFormat(int format);

}  // namespace pellum
