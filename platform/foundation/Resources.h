// The folder of the program's resources.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// The installed share/pellum folder beside the running program (<bin>/../share/pellum)
// when there is one, else the resources folder of the source tree. Found once and kept.
const std::string& resourcePath();

// A file or folder inside the resources: resourcePath() + "/" + relative.
std::string resourcePath(std::string_view relative);

}  // namespace kit
