// The document message log: reports that the operations leave in the open
// document's dictionary, for a viewer outside the modules.
//
// Keys (an external format, kept exactly):
//   "ActuellMessages"        integer, number of the newest entry (absent: -1)
//   "PlugInMessage0<n>"      title of entry n
//   "PlugInMessageN<n>"      line count of entry n, as text
//   "PlugInMessage<k><n>"    line k (from 1) of entry n
// The numbers are joined without a separator, so keys of different entries
// coincide from entry 10 on (line 1 of entry 12 and line 11 of entry 2 are
// both "PlugInMessage112"); the later write then replaces the earlier line.
//
// Every key and value is formatted with bounded formatting into the writing
// module's buffer size (101 bytes in most modules, 257 in the diagram module,
// 509 in some writers of the map-fitting palette): a text longer than the
// buffer holds is cut, never written past it.
//
// Nothing is reported: a failing dictionary request leaves the entry
// incomplete and the operation goes on. The dictionary release result is
// returned for the one caller that makes it its own result.
#ifndef CARTO_MESSAGELOG_MESSAGE_LOG_HPP
#define CARTO_MESSAGELOG_MESSAGE_LOG_HPP

#include <sdk/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t kMessageLogBufferSize = 101;
inline constexpr std::size_t kDiagramMessageLogBufferSize = 257;
inline constexpr std::size_t kWideMessageLogBufferSize = 509;

// One entry: title, line-count text and numbered lines, each already cut to
// the buffer size. A line number that is never set is simply absent.
class MessageLogEntry {
public:
    struct Line {
        int32_t number;
        std::string text;
    };

    explicit MessageLogEntry(const char* title, std::size_t bufferSize = kMessageLogBufferSize);

    // The line after the highest one so far, formatted like printf.
    MessageLogEntry& AddLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Line number (from 1), formatted like printf; replaces a line of that number.
    MessageLogEntry& SetLine(int32_t number, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A line taken as it is (a name may hold '%').
    MessageLogEntry& AddLineText(const char* text);
    MessageLogEntry& SetLineText(int32_t number, const char* text);
    // Leaves a line number out: the next line gets the number after it.
    MessageLogEntry& SkipLine();
    // The line-count text; by default the highest line number.
    MessageLogEntry& SetLineCount(const char* text);

    std::size_t bufferSize() const { return bufferSize_; }
    const std::string& title() const { return title_; }
    std::string lineCount() const;
    const std::vector<Line>& lines() const { return lines_; }

private:
    std::string Bounded(const char* text) const;
    MessageLogEntry& Put(int32_t number, std::string text);

    std::size_t bufferSize_;
    std::string title_;
    std::string lineCount_;
    bool lineCountSet_ = false;
    int32_t lastNumber_ = 0;
    std::vector<Line> lines_;
};

// Appends the entry under the next number ("ActuellMessages" + 1, written
// back) in the current document's dictionary. The number used is stored in
// entryNumber when it is not null. Returns the dictionary release result, or
// the error that kept the dictionary from being reached.
ErrorCode AppendMessageLogEntry(const MessageLogEntry& entry, int32_t* entryNumber = nullptr);

// The plain form: title, line-count text and lines 1, 2, ... as given.
ErrorCode AppendMessageLogEntry(const char* title, const char* lineCount, const std::vector<std::string>& lines,
                                std::size_t bufferSize = kMessageLogBufferSize);

// Writes the entry's title, line count and lines under an existing number,
// without counting a new entry (a run that rewrites its own entry).
ErrorCode RewriteMessageLogEntry(int32_t entryNumber, const MessageLogEntry& entry);

// The keys, formatted into buffer (of size bytes, cut when it does not fit).
void MessageLogTitleKey(int32_t entryNumber, char* buffer, std::size_t size);
void MessageLogLineCountKey(int32_t entryNumber, char* buffer, std::size_t size);
void MessageLogLineKey(int32_t lineNumber, int32_t entryNumber, char* buffer, std::size_t size);

inline constexpr const char* kMessageLogCountKey = "ActuellMessages";

#endif
