// 8-bit code pages of RTF text: Windows 1252, Mac Roman (10000) and IBM PC (437).
#pragma once

namespace kit {

// The table of bytes 0x80 to 0xFF; any other code page answers the 1252 table.
const char16_t* codePageTable(int codePage);
char16_t decodeCodePageByte(int codePage, unsigned char b);
// The byte of the character in the code page, or -1 when it has none.
int encodeCodePageChar(int codePage, char16_t c);

}  // namespace kit
