// Text encodings at the module boundary. The model keeps text as UTF-8; the
// modules' 8-bit strings are Windows-1252 and the Unicode string service
// speaks UTF-16. Conversions never fail: malformed UTF-8 or UTF-16 input
// becomes U+FFFD, and characters that Windows-1252 cannot hold become '?'
// going out. The five bytes that Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the control characters of the same value, so that
// every 8-bit string survives a round trip through UTF-8 unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::inline model {

std::string windows1252ToUtf8(std::string_view text);
std::string utf8ToWindows1252(std::string_view utf8);

std::u16string utf8ToUtf16(std::string_view utf8);
// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);
std::string utf16ToUtf8(std::u16string_view utf16);

// Copies text into a caller's buffer of size bytes: at most size - 1 bytes,
// always terminated. Nothing is written when buffer is null or size < 1.
void copyToBuffer(std::string_view text, char* buffer, int32_t size);
// The same for UTF-8, cut at a character boundary so that no character is split.
void copyUtf8ToBuffer(std::string_view utf8, char* buffer, int32_t size);

}  // namespace host::model
