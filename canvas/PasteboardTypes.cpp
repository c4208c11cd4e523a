/*
 * Picks the one type to paste from a pasteboard's offer by fixed preference: the program's own
 * graphics list, then rich text, then plain text, and last an image. DrawPasteType falls back to
 * ForeignPasteType, which asks TextPasteType before it looks at images, so an offer of both text
 * and a picture is pasted as text.
 */
#include "canvas/PasteboardTypes.h"

#include <algorithm>

#include "platform/appkit/Pasteboard.h"

namespace pellum {

const char* const VellixPBType = "application/x-pellum-graphic-list";
const char* const DataLinkPboardType = "application/x-pellum-data-link";
const char* const PellumUBXPboardType = "application/x-pellum-ubx";
const char* const TheUBX_ApplicationInfoPboardType = "application/x-pellum-ubx-application-info";

bool IncludesType(const TypeList& types, const std::string& type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

std::string MatchTypes(const TypeList& types, const TypeList& candidates) {
    // The candidates' order decides, not the offer's: with TIFF listed before PNG, an offer of PNG
    // and then TIFF gives TIFF.
    for (const auto& c : candidates)
        if (IncludesType(types, c)) return c;
    return {};
}

std::string TextPasteType(const TypeList& types) {
    if (IncludesType(types, kit::RTFPboardType)) return kit::RTFPboardType;
    if (IncludesType(types, kit::StringPboardType)) return kit::StringPboardType;
    return {};
}

std::string ForeignPasteType(const TypeList& types) {
    std::string t = TextPasteType(types);
    return t.empty() ? MatchTypes(types, imagePasteboardTypes()) : t;
}

std::string DrawPasteType(const TypeList& types) {
    return IncludesType(types, VellixPBType) ? std::string(VellixPBType) : ForeignPasteType(types);
}

const TypeList& TypesDrawExports() {
    static const TypeList exportList{VellixPBType, kit::PostScriptPboardType, kit::TIFFPboardType};
    return exportList;
}

const TypeList& imagePasteboardTypes() {
    // PostScript and EPS last: pictures drawn by the sandboxed renderer.
    static const TypeList types{kit::TIFFPboardType, "image/png", "image/jpeg", "image/gif", "image/bmp",
                                kit::PostScriptPboardType};
    return types;
}

}  // namespace pellum
