/*
 * Compares and archives the text of a string object; encoding and decoding must keep using the
 * same "*" type code.
 */
#include "platform/foundation/String.h"

namespace kit {

KIT_DEFINE_ARCHIVABLE_CLASS(String, Object, 0)

bool String::isEqual(const Object* other) const {
    const String* o = cast<String>(const_cast<Object*>(other));
    return o && o->s_ == s_;
}

void String::encodeWithCoder(Archiver& coder) const { coder.encode("*", s_); }

void String::initWithCoder(Unarchiver& coder) { coder.decode("*", &s_); }

}  // namespace kit
