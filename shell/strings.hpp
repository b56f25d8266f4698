// Length-prefixed strings, code texts and bounded C-string helpers.
//
// The host's registration and naming requests take length-prefixed strings
// (one unsigned length byte, then at most 255 characters, no terminator);
// string lists and the C library use zero-terminated ones. These routines
// convert caller buffers in place between the two forms, turn the code
// texts of the error list into numbers and four-character codes, and turn a
// result code back into text.
//
// Every routine that writes takes the size of its destination in bytes and
// never writes past it; a routine that cannot do its whole work within that
// size says so in its result and leaves a valid (terminated or
// length-consistent) string behind. They allocate nothing and keep no state.
#ifndef CARTO_SHELL_STRINGS_HPP
#define CARTO_SHELL_STRINGS_HPP

#include <sdk/types.h>

#include <cstddef>
#include <cstdint>

namespace shell {

// Longest text a length-prefixed string can hold.
inline constexpr std::size_t kMaxLengthPrefixed = 255;

// Number of bytes before the zero byte.
std::size_t CStringLength(const char* text);
// The same, looking at most at maxBytes bytes; maxBytes when no zero byte is there.
std::size_t CStringLength(const char* text, std::size_t maxBytes);

// Converts the zero-terminated text in buffer (of size bytes) in place into a
// length-prefixed string and returns the buffer as such. Returns null and
// changes nothing when the text has 256 or more characters or is not
// terminated within the buffer.
unsigned char* ToLengthPrefixed(char* buffer, std::size_t size);

// Converts the length-prefixed string in buffer (of size bytes) in place into
// a zero-terminated one. A length byte that claims more characters than the
// buffer can hold with the terminator is cut to what fits.
char* ToZeroTerminated(unsigned char* buffer, std::size_t size);

// The number as decimal text, through the user suite's number-to-text
// conversion (0 decimal places); plain decimal formatting when that suite is
// not held or fails. The text is cut to size - 1 characters.
char* NumberToText(int32_t number, char* out, std::size_t size);

// Reads the zero-terminated text in buffer as a number through the user
// suite's text-to-number conversion. The buffer is left length-prefixed.
// The fraction is dropped (towards zero) and the value is narrowed to 16 bits,
// signed, modulo 65536, then stored sign-extended. Returns false, leaving
// number unchanged, when the text is too long, the suite is not held, or the
// text holds no finite number.
bool TextToNumber(char* buffer, std::size_t size, int32_t* number);

// Characters 1 to 4 of a length-prefixed buffer as a four-character code, the
// first in the most significant byte; the length byte is not looked at. Bytes
// beyond size count as zero.
int32_t CodeFromText(const unsigned char* buffer, std::size_t size);

// Writes the length 4 and the code's four characters, most significant byte
// first. Returns false and writes nothing when size is below 5.
bool CodeToText(int32_t code, unsigned char* out, std::size_t size);

// Appends at most count characters of source (fewer when it ends first) to the
// zero-terminated destination and terminates it, keeping the result within
// size bytes. Returns the destination.
char* AppendCString(char* destination, std::size_t size, const char* source, std::size_t count);

// Empties the destination, then appends at most size - 1 characters.
char* CopyCStringBounded(char* destination, const char* source, std::size_t size);
// Appends at most size - length - 1 characters, so that the result fits size bytes.
char* AppendCStringBounded(char* destination, const char* source, std::size_t size);

// Length-prefixed copy and concatenation. The result is cut so that it holds
// at most 255 characters and fits size bytes. Return the destination.
unsigned char* CopyLengthPrefixed(unsigned char* destination, std::size_t size, const unsigned char* source);
unsigned char* AppendLengthPrefixed(unsigned char* destination, std::size_t size, const unsigned char* source);
unsigned char* PrependLengthPrefixed(unsigned char* destination, std::size_t size, const unsigned char* source);

// Writes the text as a PostScript string literal: "(", each byte, ")" and a
// terminator; bytes 1 to 31 and 127 to 255 as a backslash and three octal
// digits, "(", ")" and the backslash behind a backslash. When the literal does
// not fit, as many whole characters as fit are written, the literal is closed
// and the result is false.
bool ToPostScriptLiteral(char* destination, std::size_t size, const char* source);

// The same for a length-prefixed source and destination: the source is
// converted to zero-terminated for the conversion and back afterwards; the
// literal is cut to 255 characters so that it stays a length-prefixed string.
bool LengthPrefixedToPostScriptLiteral(unsigned char* destination, std::size_t size, unsigned char* source,
                                       std::size_t sourceSize);

}  // namespace shell

#endif
