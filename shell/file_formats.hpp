// File-format registration and the "AI Check" answer that the file-format
// modules share.
#ifndef CARTO_SHELL_FILE_FORMATS_HPP
#define CARTO_SHELL_FILE_FORMATS_HPP

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// Sets fileFormatChecks to 0 and adds the file format through the file-format
// suite into the globals' fileFormat: the name, the menu title (at most 559
// characters, length-prefixed), title order 0, the extension and the option
// bits.
ErrorCode RegisterFileFormat(HostMessage* message, const char* name, const char* menuTitle, const char* extension,
                             int32_t options);

// "AI Check": counts the check in the globals and answers 1 only for the
// first one since start-up, 0 for every later one.
ErrorCode AnswerFileFormatCheck(FileFormatMessage* message);

// The whole file's bytes; false (and bytes empty) when the path is not a
// regular file (a folder, a device, a FIFO), cannot be read, or holds more
// than maxBytes.
bool ReadFileBytes(const char* path, std::string& bytes, std::size_t maxBytes = SIZE_MAX);

// True for text in UTF-16, as a spreadsheet saves "Unicode text": the
// byte-order mark of either order at the start, or zero bytes at odd
// positions in at least half of the byte pairs and at no even one (little-
// endian), or the other way round (big-endian). The 8-bit texts that the
// file formats read hold no zero bytes but by mistake.
bool IsUtf16Text(std::string_view bytes);

}  // namespace shell

#endif
