// Save targets that are not regular files. A save makes or replaces a
// regular file through a temporary file beside it that is renamed into
// place; an existing device node or FIFO is never renamed over: the content
// is made and checked in the system's temporary folder and then copied to
// the target as it is, as cp and tee do. Such a target needs no writable
// folder beside it.
#pragma once

#include <string>

namespace host::inline runtime {

// Standard input, output and error that the process started without (a
// shell's `>&-`) are held by /dev/null opened the other way round, so that
// no file the run opens takes their numbers and a write to them fails, said
// as closed. Once, at the start of a process.
void holdStandardDescriptors();

// The descriptor that path names (/dev/stdout, /dev/fd/N, /proc/self/fd/N
// and the process's own /proc/PID/fd/N), or -1. A save to it writes through
// the descriptor itself, at its position, never replacing what it points at.
int descriptorTarget(const std::string& path);

// What a message calls path: "standard output" (input, error) for those
// descriptors' names, else path as given.
std::string targetName(const std::string& path);

// Why standard output does not take a write whose error was `cause`: "it is
// closed" when it was, else the cause's text (empty without one).
std::string standardOutputProblem(int cause);

// Whether descriptor fd can be written; false with why ("it is closed", "it
// is open for reading only").
bool descriptorWritable(int fd, std::string& why);

// The file that a save to path writes: path itself, or the name its chain
// of symbolic links ends at (a regular file, a device, a FIFO, or a name that
// does not exist yet, as a dangling link's), so that a save through a link
// writes the file the link names and keeps the link. Relative links are
// taken from the link's folder; a descriptor's name (descriptorTarget) ends
// the chain. False with the reason ("PATH: cause") for a
// chain of more than 40 links or a link that cannot be read.
bool saveTargetOf(const std::string& path, std::string& target, std::string& error);

// Whether path names a descriptor, or something that exists and is neither
// a regular file nor a folder (a device, a FIFO, a socket; links followed).
bool isStreamTarget(const std::string& path);

// A name pattern for mkstemp in the system's temporary folder ($TMPDIR,
// else /tmp) for a file that stands in for target.
std::string streamTemporaryPattern(const std::string& target);

// Copies the bytes of the regular file `file` to target: opened for writing
// without blocking (a FIFO that no process reads is refused, as is a
// socket), then written in full, waiting for a reader that is slow; a
// reader that closes the pipe meanwhile is said ("the reader of the FIFO
// closed it"), never a signal that ends the run. False with the reason
// ("PATH: cause", "standard output: cause" for a descriptor's name) in
// error. A descriptor is written as it is, at its position.
bool copyToStreamTarget(const std::string& file, const std::string& target, std::string& error);

}  // namespace host::runtime
