#include <messagelog/message_log.hpp>

#include <shell/suites.hpp>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace {

std::string FormatBounded(std::size_t bufferSize, const char* format, va_list args) {
    std::string buffer(std::max<std::size_t>(bufferSize, 1), '\0');
    const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    buffer.resize(written < 0 ? 0 : std::min(static_cast<std::size_t>(written), buffer.size() - 1));
    return buffer;
}

// Writes the entry under its number in an open dictionary.
void WriteEntry(DictionaryRef dictionary, int32_t entryNumber, const MessageLogEntry& entry) {
    std::string key(std::max<std::size_t>(entry.bufferSize(), 1), '\0');
    const auto put = [&](const std::string& value) {
        sDictionary->SetStringEntry(dictionary, sDictionary->Key(key.c_str()), value.c_str());
    };
    MessageLogTitleKey(entryNumber, key.data(), key.size());
    put(entry.title());
    MessageLogLineCountKey(entryNumber, key.data(), key.size());
    put(entry.lineCount());
    for (const MessageLogEntry::Line& line : entry.lines()) {
        MessageLogLineKey(line.number, entryNumber, key.data(), key.size());
        put(line.text);
    }
}

}  // namespace

MessageLogEntry::MessageLogEntry(const char* title, std::size_t bufferSize)
    : bufferSize_(std::max<std::size_t>(bufferSize, 1)), title_(Bounded(title)) {}

std::string MessageLogEntry::Bounded(const char* text) const {
    std::string value = text != nullptr ? text : "";
    if (value.size() > bufferSize_ - 1) value.resize(bufferSize_ - 1);
    return value;
}

MessageLogEntry& MessageLogEntry::Put(int32_t number, std::string text) {
    if (number < 1) return *this;
    lastNumber_ = std::max(lastNumber_, number);
    auto same = std::find_if(lines_.begin(), lines_.end(), [number](const Line& line) { return line.number == number; });
    if (same != lines_.end()) {
        same->text = std::move(text);
    } else {
        lines_.push_back(Line{number, std::move(text)});
    }
    return *this;
}

MessageLogEntry& MessageLogEntry::AddLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatBounded(bufferSize_, format, args);
    va_end(args);
    return lastNumber_ < std::numeric_limits<int32_t>::max() ? Put(lastNumber_ + 1, std::move(text)) : *this;
}

MessageLogEntry& MessageLogEntry::SetLine(int32_t number, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatBounded(bufferSize_, format, args);
    va_end(args);
    return Put(number, std::move(text));
}

MessageLogEntry& MessageLogEntry::AddLineText(const char* text) {
    return lastNumber_ < std::numeric_limits<int32_t>::max() ? Put(lastNumber_ + 1, Bounded(text)) : *this;
}

MessageLogEntry& MessageLogEntry::SetLineText(int32_t number, const char* text) {
    return Put(number, Bounded(text));
}

MessageLogEntry& MessageLogEntry::SkipLine() {
    if (lastNumber_ < std::numeric_limits<int32_t>::max()) ++lastNumber_;
    return *this;
}

MessageLogEntry& MessageLogEntry::SetLineCount(const char* text) {
    lineCount_ = Bounded(text);
    lineCountSet_ = true;
    return *this;
}

std::string MessageLogEntry::lineCount() const {
    if (lineCountSet_) return lineCount_;
    char text[16];  // snprintf, not std::to_string, whose tables a module would export
    std::snprintf(text, sizeof text, "%d", static_cast<int>(lastNumber_));
    return Bounded(text);
}

void MessageLogTitleKey(int32_t entryNumber, char* buffer, std::size_t size) {
    std::snprintf(buffer, size, "PlugInMessage0%d", static_cast<int>(entryNumber));
}

void MessageLogLineCountKey(int32_t entryNumber, char* buffer, std::size_t size) {
    std::snprintf(buffer, size, "PlugInMessageN%d", static_cast<int>(entryNumber));
}

void MessageLogLineKey(int32_t lineNumber, int32_t entryNumber, char* buffer, std::size_t size) {
    std::snprintf(buffer, size, "PlugInMessage%d%d", static_cast<int>(lineNumber), static_cast<int>(entryNumber));
}

ErrorCode AppendMessageLogEntry(const MessageLogEntry& entry, int32_t* entryNumber) {
    if (sDocument == nullptr || sDictionary == nullptr) return kSuiteNotFound;
    DictionaryRef dictionary = nullptr;
    if (const ErrorCode error = sDocument->GetDocumentDictionary(&dictionary); error != kNoErr) return error;
    if (dictionary == nullptr) return kNoDocument;

    DictKey countKey = sDictionary->Key(kMessageLogCountKey);
    int32_t last = -1;
    if (sDictionary->IsKnown(dictionary, countKey) != 0 &&
        sDictionary->GetIntegerEntry(dictionary, countKey, &last) != kNoErr)
        last = -1;
    // A log at the largest number starts over rather than overflow.
    const int32_t number = last < std::numeric_limits<int32_t>::max() ? std::max(last + 1, 0) : 0;
    sDictionary->SetIntegerEntry(dictionary, countKey, number);
    if (entryNumber != nullptr) *entryNumber = number;

    WriteEntry(dictionary, number, entry);
    return sDictionary->Release(dictionary);
}

ErrorCode AppendMessageLogEntry(const char* title, const char* lineCount, const std::vector<std::string>& lines,
                                std::size_t bufferSize) {
    MessageLogEntry entry(title, bufferSize);
    for (const std::string& line : lines) entry.AddLineText(line.c_str());
    entry.SetLineCount(lineCount);
    return AppendMessageLogEntry(entry);
}

ErrorCode RewriteMessageLogEntry(int32_t entryNumber, const MessageLogEntry& entry) {
    if (sDocument == nullptr || sDictionary == nullptr) return kSuiteNotFound;
    DictionaryRef dictionary = nullptr;
    if (const ErrorCode error = sDocument->GetDocumentDictionary(&dictionary); error != kNoErr) return error;
    if (dictionary == nullptr) return kNoDocument;
    WriteEntry(dictionary, entryNumber, entry);
    return sDictionary->Release(dictionary);
}
