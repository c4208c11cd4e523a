// An archivable number: an int, a float, a double or a bool.
#pragma once

#include <cstdint>

#include "platform/foundation/Archiver.h"

namespace kit {

class Number : public Object, public Coding {
    KIT_CLASS(Number)
public:
    enum class Kind : std::uint8_t { Int = 0, Float = 1, Double = 2, Bool = 3 };

    Number() = default;  // the int 0
    static Ref<Number> numberWithInt(int v);
    static Ref<Number> numberWithFloat(float v);
    static Ref<Number> numberWithDouble(double v);
    static Ref<Number> numberWithBool(bool v);

    Kind kind() const { return kind_; }
    int intValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    double doubleValue() const;
    bool boolValue() const;

    // Equal when the values are equal, whatever kind holds them (1 equals 1.0 and true).
    bool isEqual(const Object* other) const override;
    std::string description() const override;

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

private:
    Kind kind_ = Kind::Int;
    int i_ = 0;
    double d_ = 0;  // float and double values
};

}  // namespace kit
