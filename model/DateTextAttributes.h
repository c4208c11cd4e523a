// What a date text answers beyond the plain graphic: its format code (1 to 9, or -2 for
// no format) and whether it updates itself each day.
#pragma once

namespace pellum {

class DateTextAttributes {
public:
    virtual ~DateTextAttributes() = default;
    virtual int dateFormatTag() const = 0;
    virtual void setDateFormat(int code) = 0;
    virtual bool alwaysUpdate() const = 0;
    virtual void setAlwaysUpdate(bool flag) = 0;
};

}  // namespace pellum
