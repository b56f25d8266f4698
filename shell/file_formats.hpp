// File-format registration and the "AI Check" answer that the file-format
// modules share.
#ifndef CARTO_SHELL_FILE_FORMATS_HPP
#define CARTO_SHELL_FILE_FORMATS_HPP

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <string>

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

}  // namespace shell

#endif
