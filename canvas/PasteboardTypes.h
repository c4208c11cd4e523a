// The pasteboard types of the canvas and the functions that choose among offered types.
// A list of types is the pasteboard's offer; an empty answer means none fits.
#pragma once

#include <string>
#include <vector>

namespace pellum {

// The program's own graphics-list data.
extern const char* const VellixPBType;
// An object link to copied graphics, put beside them by a document that keeps links.
extern const char* const DataLinkPboardType;
// Declared with each copy by the program itself; never given data.
extern const char* const PellumUBXPboardType;
extern const char* const TheUBX_ApplicationInfoPboardType;

using TypeList = std::vector<std::string>;

bool IncludesType(const TypeList& types, const std::string& type);
std::string MatchTypes(const TypeList& types, const TypeList& candidates);
std::string TextPasteType(const TypeList& types);
std::string ForeignPasteType(const TypeList& types);
std::string DrawPasteType(const TypeList& types);
const TypeList& TypesDrawExports();
// The image types a paste turns into an image graphic.
const TypeList& imagePasteboardTypes();

}  // namespace pellum
