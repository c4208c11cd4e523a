/*
 * Holds a number as a kind plus one of two fields: i_ for Int and Bool, d_ for Float and Double.
 * The factories and initWithCoder set the kind together with its field, and the readers choose the
 * field by the kind, so the other one is meaningless. The archive form is a kind byte followed by
 * the value.
 */
#include "platform/foundation/Number.h"

#include <cmath>
#include <cstdio>

namespace kit {

KIT_DEFINE_ARCHIVABLE_CLASS(Number, Object, 0)

Ref<Number> Number::numberWithInt(int v) {
    Ref<Number> n = make<Number>();
    n->kind_ = Kind::Int;
    n->i_ = v;
    return n;
}

Ref<Number> Number::numberWithFloat(float v) {
    Ref<Number> n = make<Number>();
    n->kind_ = Kind::Float;
    // Widening a float to double is exact, so the cast back when archiving gives the same float.
    n->d_ = v;
    return n;
}

Ref<Number> Number::numberWithDouble(double v) {
    Ref<Number> n = make<Number>();
    n->kind_ = Kind::Double;
    n->d_ = v;
    return n;
}

Ref<Number> Number::numberWithBool(bool v) {
    Ref<Number> n = make<Number>();
    n->kind_ = Kind::Bool;
    n->i_ = v ? 1 : 0;
    return n;
}

int Number::intValue() const {
    if (kind_ == Kind::Int || kind_ == Kind::Bool) return i_;
    // Truncated toward zero and kept in range; NaN gives 0.
    if (!(d_ == d_)) return 0;
    // Converting a double outside the range of int is undefined, so both ends are cut off before
    // the cast: 1e10 gives 2147483647, while 2.9 gives 2 and -2.9 gives -2.
    if (d_ >= 2147483647.0) return 2147483647;
    if (d_ <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d_);
}

double Number::doubleValue() const {
    return (kind_ == Kind::Int || kind_ == Kind::Bool) ? static_cast<double>(i_) : d_;
}

bool Number::boolValue() const {
    return (kind_ == Kind::Int || kind_ == Kind::Bool) ? i_ != 0 : d_ != 0;
}

bool Number::isEqual(const Object* other) const {
    // The const_cast is there only because cast takes a non-const pointer; a null or an object of
    // another class gives null.
    const Number* o = cast<Number>(const_cast<Object*>(other));
    if (!o) return false;
    bool whole = kind_ == Kind::Int || kind_ == Kind::Bool;
    bool otherWhole = o->kind_ == Kind::Int || o->kind_ == Kind::Bool;
    if (whole && otherWhole) return i_ == o->i_;
    // A double holds each 32-bit int exactly, so mixing kinds loses nothing. A NaN equals no
    // number, not even itself.
    return doubleValue() == o->doubleValue();
}

std::string Number::description() const {
    if (kind_ == Kind::Bool) return i_ ? "YES" : "NO";
    if (kind_ == Kind::Int) return std::to_string(i_);
    char buf[40];
    // 17 significant digits are enough to tell any two doubles apart, at the price of 0.1 printing
    // as 0.10000000000000001. The longest result has 24 characters and fits the buffer.
    std::snprintf(buf, sizeof buf, "%.17g", d_);
    return buf;
}

// The kind, then the value in its own type.
void Number::encodeWithCoder(Archiver& coder) const {
    coder.encode("C", static_cast<std::uint8_t>(kind_));
    switch (kind_) {
    case Kind::Int: coder.encode("i", i_); break;
    case Kind::Float: coder.encode("f", static_cast<float>(d_)); break;
    case Kind::Double: coder.encode("d", d_); break;
    case Kind::Bool: coder.encode("C", static_cast<std::uint8_t>(i_ != 0)); break;
    }
}

void Number::initWithCoder(Unarchiver& coder) {
    std::uint8_t kind = 0;
    coder.decode("C", &kind);
    // The cases are the values of Kind as they stand in archives, so renumbering the enum would
    // misread existing data.
    switch (kind) {
    case 0: kind_ = Kind::Int; coder.decode("i", &i_); break;
    case 1: {
        float f = 0;
        coder.decode("f", &f);
        kind_ = Kind::Float;
        d_ = f;
        break;
    }
    case 2: kind_ = Kind::Double; coder.decode("d", &d_); break;
    case 3: {
        bool b = false;
        coder.decode("C", &b);
        kind_ = Kind::Bool;
        i_ = b ? 1 : 0;
        break;
    }
    default: coder.fail("number of unknown kind " + std::to_string(kind));
    }
}

}  // namespace kit
