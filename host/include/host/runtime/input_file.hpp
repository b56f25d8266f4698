// Reading the files a user names (documents, dialog and batch scripts,
// preferences, data files of the file formats) without ever waiting or
// growing without bound: a file is opened without blocking, so that a FIFO
// with no writer answers at once, and only a regular file is taken; it is
// read up to a byte limit suited to its kind. Each refusal gives its cause
// in words, to follow "cannot read NAME: ".
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace host::inline runtime {

// Byte limits of the inputs by kind.
inline constexpr size_t kMaxScriptBytes = size_t{16} << 20;       // dialog and batch scripts
inline constexpr size_t kMaxPreferencesBytes = size_t{16} << 20;  // the preferences file

// "16 MB" for a limit of whole megabytes, else its bytes.
std::string byteLimitText(size_t bytes);

enum class InputStatus { Ok, Missing, Refused };

// Opens path without blocking and checks that it is a regular file that can
// be read and holds at most maxBytes. Missing: it does not exist (a caller
// may take that as empty); Refused otherwise, with the cause in `cause`
// ("No such file or directory", "a directory, not a file", "larger than 16 MB").
// When fd is not null it receives the open descriptor (the caller closes it).
InputStatus openInputFile(const std::string& path, size_t maxBytes, std::string& cause, int* fd = nullptr,
                          size_t* size = nullptr);

// The whole of a regular file of at most maxBytes; false with the cause.
// Missing files are refused like others ("No such file or directory").
bool readInputFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& cause);
// The same with the status, for callers that take a missing file as empty.
InputStatus readInputFileOrMissing(const std::string& path, size_t maxBytes, std::string& bytes,
                                   std::string& cause);

// At most maxBytes of a stream (standard input); false with the cause when
// it holds more or cannot be read.
bool readInputStream(std::istream& in, size_t maxBytes, std::string& bytes, std::string& cause);

}  // namespace host::runtime
