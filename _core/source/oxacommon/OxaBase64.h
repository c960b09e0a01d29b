#pragma once
// Binary arrays as the standard base64 text (RFC 4648 alphabet, "=" padding, no line breaks), the form
// in which XML documents carry raw little-endian vertex and index data.
#include <cstddef>
#include <string>

std::string EncodeBase64(const void* pBytes, size_t nByteCount);

// Decodes exactly nByteCount bytes into pBuffer. False, with the buffer untouched, when the text is missing or
// too short for that many bytes (its length times 6 / 8 is less). Otherwise the buffer is cleared to zero
// first, and decoding fails when a character that is neither in the
// alphabet nor "=" comes before the last byte is complete (the end of the text, white space, a line
// break); the bytes decoded up to there stay in the buffer. "=" reads as a symbol of value 0, so a final
// group short of its zero-valued last symbol still decodes.
bool DecodeBase64(const char* szText, void* pBuffer, size_t nByteCount);
