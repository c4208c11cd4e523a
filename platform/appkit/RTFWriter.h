// Writes styled text as RTF that RTFReader reads back to the same text (named attributes
// are not written).
#pragma once

#include <string>

#include "platform/appkit/TextStorage.h"

namespace kit {

class RTFWriter {
public:
    static std::string write(const TextStorage& text);
};

}  // namespace kit
