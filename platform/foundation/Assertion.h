// Invariant checks that log and raise.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kit {

// A broken invariant; what() is the fault text.
class AssertionFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// When the condition is false, logs the text and raises AssertionFailure with it.
void assertion(bool condition, std::string_view text);

}  // namespace kit
