// Reads RTF into styled text, within fixed bounds on what the data may make it do.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/appkit/TextStorage.h"

namespace kit {

class RTFError : public std::runtime_error {
public:
    explicit RTFError(const std::string& what) : std::runtime_error(what) {}
};

class RTFReader {
public:
    static constexpr int maxDepth = 200;
    static constexpr size_t maxFonts = 4096;
    static constexpr size_t maxColors = 4096;
    static constexpr size_t maxTabStops = 256;

    // True when the data starts with "{\rtf".
    static bool isRTF(std::string_view data);
    // The text of the data; throws RTFError when it is not RTF or breaks a bound.
    static TextStorage read(std::string_view data);
};

}  // namespace kit
