// Memory, user services, application context, preferences, Unicode strings
// and file paths.
#include "internal.hpp"

#include <host/runtime/memory.hpp>
#include <host/runtime/preferences.hpp>
#include <host/model/text_encoding.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>

namespace host::inline suites {

namespace {

// ---- memory ---------------------------------------------------------------

ErrorCode AllocateBlock(int32_t size, void** block) {
    return guarded([&]() -> ErrorCode { return Host::current().memory().allocateBlock(size, block); });
}
ErrorCode FreeBlock(void* block) {
    return guarded([&]() -> ErrorCode { return Host::current().memory().freeBlock(block); });
}
ErrorCode ReallocateBlock(void* block, int32_t newSize, void** newBlock) {
    return guarded([&]() -> ErrorCode { return Host::current().memory().reallocateBlock(block, newSize, newBlock); });
}

ErrorCode NewHandle(int32_t size, MemHandle* handle) {
    return guarded([&]() -> ErrorCode { return Host::current().memory().newHandle(size, handle); });
}
ErrorCode DisposeHandle(MemHandle handle) {
    return guarded([&]() -> ErrorCode { return Host::current().memory().disposeHandle(handle); });
}
ErrorCode GetHandleSize(MemHandle handle, int32_t* size) {
    return guarded([&]() -> ErrorCode { return Host::current().memory().handleSize(handle, size); });
}
ErrorCode SetHandleSize(MemHandle handle, int32_t size) {
    return guarded([&]() -> ErrorCode { return Host::current().memory().setHandleSize(handle, size); });
}
ErrorCode GetPointer(MemHandle handle, void** pointer) {
    return guarded([&]() -> ErrorCode { return Host::current().memory().pointer(handle, pointer); });
}

// ---- user services ----------------------------------------------------------

// Counts the poll; yes from poll cancelAfter on (1-based), never for -1.
int32_t Cancel() {
    Host* h = Host::currentOrNull();
    if (!h) return 0;
    UserServices& user = h->user();
    ++user.polls;
    return user.cancelAfter >= 0 && user.polls >= user.cancelAfter ? 1 : 0;
}

ErrorCode UpdateProgress(int32_t current, int32_t maximum) {
    return guarded([&]() -> ErrorCode {
        UserServices& user = Host::current().user();
        if (user.progress) user.progress(current, maximum, user.progressText);
        return kNoErr;
    });
}

ErrorCode SetProgressText(const char* text) {
    return guarded([&]() -> ErrorCode {
        if (!text) return kBadParameter;
        Host::current().user().progressText = windows1252ToUtf8(text);
        return kNoErr;
    });
}

ErrorCode CloseProgress() {
    return guarded([&]() -> ErrorCode {
        Host::current().user().progressText.clear();
        return kNoErr;
    });
}

// "%.*f" of the value, cut to 255 characters.
ErrorCode NumberToText(float value, int16_t precision, unsigned char* lengthPrefixed) {
    return guarded([&]() -> ErrorCode {
        if (!lengthPrefixed || precision < 0) return kBadParameter;
        char buffer[512];
        int n = std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(std::min<int16_t>(precision, 255)),
                              static_cast<double>(value));
        if (n < 0) return kBadParameter;
        n = std::min(n, 255);
        lengthPrefixed[0] = static_cast<unsigned char>(n);
        std::memcpy(lengthPrefixed + 1, buffer, static_cast<size_t>(n));
        return kNoErr;
    });
}

// Reads an optional '-', digits and an optional '.' fraction after leading
// blanks; text after the number is ignored. kBadParameter without a digit.
ErrorCode TextToNumber(const unsigned char* lengthPrefixed, float* value) {
    return guarded([&]() -> ErrorCode {
        if (!lengthPrefixed || !value) return kBadParameter;
        const std::string text(reinterpret_cast<const char*>(lengthPrefixed + 1), lengthPrefixed[0]);
        size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const size_t start = i;
        if (i < text.size() && text[i] == '-') ++i;
        size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
        }
        if (digits == 0) return kBadParameter;
        double number = 0.0;
        auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, number);
        if (ec != std::errc() || end != text.data() + i) return kBadParameter;
        *value = static_cast<float>(number);
        return kNoErr;
    });
}

// ---- application context ---------------------------------------------------
// The host keeps no per-module state behind a context; a context is a token
// that must be popped in the reverse order of pushing.

std::map<const Host*, std::vector<AppContext>>& contextStacks() {
    static std::map<const Host*, std::vector<AppContext>> stacks;
    return stacks;
}

ErrorCode PushAppContext(PluginRef plugin, AppContext* context) {
    return guarded([&]() -> ErrorCode {
        if (context) *context = nullptr;
        if (!plugin || !context) return kBadParameter;
        *context = handleOf<AppContext>(newSerial());
        contextStacks()[&Host::current()].push_back(*context);
        return kNoErr;
    });
}

ErrorCode PopAppContext(AppContext context) {
    return guarded([&]() -> ErrorCode {
        auto& stack = contextStacks()[&Host::current()];
        if (!context || stack.empty() || stack.back() != context) return kBadParameter;
        stack.pop_back();
        return kNoErr;
    });
}

// ---- preferences ------------------------------------------------------------
// An absent entry leaves the caller's value as it is and answers 0, so that a
// default survives the first run; an entry of another kind answers kWrongType.
// Strings are stored as UTF-8.

template <class T>
ErrorCode getPreference(const char* prefix, const char* suffix, T* value) {
    return guarded([&]() -> ErrorCode {
        if (!suffix || !value) return kBadParameter;
        const Preferences::Value* stored = Host::current().preferences().get(prefix ? prefix : "", suffix);
        if (!stored) return kNoErr;
        const T* typed = std::get_if<T>(stored);
        if (!typed) return kWrongType;
        *value = *typed;
        return kNoErr;
    });
}

ErrorCode putPreference(const char* prefix, const char* suffix, Preferences::Value value) {
    return guarded([&]() -> ErrorCode {
        if (!suffix) return kBadParameter;
        Host::current().preferences().put(prefix ? prefix : "", suffix, std::move(value));
        return kNoErr;
    });
}

ErrorCode GetIntegerPreference(const char* prefix, const char* suffix, int32_t* value) {
    return getPreference(prefix, suffix, value);
}
ErrorCode PutIntegerPreference(const char* prefix, const char* suffix, int32_t value) {
    return putPreference(prefix, suffix, value);
}
ErrorCode GetBooleanPreference(const char* prefix, const char* suffix, int32_t* value) {
    if (!value) return kBadParameter;
    bool flag = *value != 0;
    ErrorCode err = getPreference(prefix, suffix, &flag);
    if (!err) *value = flag ? 1 : 0;
    return err;
}
ErrorCode PutBooleanPreference(const char* prefix, const char* suffix, int32_t value) {
    return putPreference(prefix, suffix, value != 0);
}
ErrorCode GetRealPreference(const char* prefix, const char* suffix, double* value) {
    return getPreference(prefix, suffix, value);
}
ErrorCode PutRealPreference(const char* prefix, const char* suffix, double value) {
    return putPreference(prefix, suffix, value);
}
ErrorCode GetStringPreference(const char* prefix, const char* suffix, char* value, int32_t size) {
    return guarded([&]() -> ErrorCode {
        if (!suffix || !value || size < 1) return kBadParameter;
        const Preferences::Value* stored = Host::current().preferences().get(prefix ? prefix : "", suffix);
        if (!stored) return kNoErr;
        const std::string* text = std::get_if<std::string>(stored);
        if (!text) return kWrongType;
        copyToBuffer(utf8ToWindows1252(*text), value, size);
        return kNoErr;
    });
}
ErrorCode PutStringPreference(const char* prefix, const char* suffix, const char* value) {
    if (!value) return kBadParameter;
    return guarded([&]() -> ErrorCode { return putPreference(prefix, suffix, windows1252ToUtf8(value)); });
}
ErrorCode GetPointPreference(const char* prefix, const char* suffix, IntPoint* value) {
    return getPreference(prefix, suffix, value);
}
ErrorCode PutPointPreference(const char* prefix, const char* suffix, const IntPoint* value) {
    if (!value) return kBadParameter;
    return putPreference(prefix, suffix, *value);
}

// ---- Unicode strings --------------------------------------------------------

ErrorCode NewUnicodeString(UnicodeStringHandle* string) {
    return guarded([&]() -> ErrorCode {
        if (!string) return kBadParameter;
        *string = handleOf<UnicodeStringHandle>(unicodeStrings().add({}));
        ++Host::current().counters().unicodeStrings;
        return kNoErr;
    });
}

ErrorCode DisposeUnicodeString(UnicodeStringHandle string) {
    return guarded([&]() -> ErrorCode {
        if (!unicodeStrings().remove(string)) return kBadParameter;
        --Host::current().counters().unicodeStrings;
        return kNoErr;
    });
}

template <class Make>
ErrorCode setString(UnicodeStringHandle string, const void* text, Make make) {
    return guarded([&]() -> ErrorCode {
        std::u16string* s = unicodeString(string);
        if (!s || !text) return kBadParameter;
        *s = make();
        return kNoErr;
    });
}

ErrorCode SetFrom8Bit(UnicodeStringHandle string, const char* text) {
    return setString(string, text, [&] { return utf8ToUtf16(windows1252ToUtf8(text)); });
}
ErrorCode SetFromUTF8(UnicodeStringHandle string, const char* text) {
    return setString(string, text, [&] { return utf8ToUtf16(text); });
}
// length < 0: the text runs to a zero unit.
ErrorCode SetFromUTF16(UnicodeStringHandle string, const uint16_t* text, int32_t length) {
    static const uint16_t empty = 0;
    if (!text && length == 0) text = &empty;
    return setString(string, text, [&] { return utf16Units(text, length); });
}

ErrorCode GetAs8Bit(UnicodeStringHandle string, char* text, int32_t size) {
    return guarded([&]() -> ErrorCode {
        const std::u16string* s = unicodeString(string);
        if (!s || !text || size < 1) return kBadParameter;
        copyToBuffer(utf8ToWindows1252(utf16ToUtf8(*s)), text, size);
        return kNoErr;
    });
}

ErrorCode GetAsUTF8(UnicodeStringHandle string, char* text, int32_t size) {
    return guarded([&]() -> ErrorCode {
        const std::u16string* s = unicodeString(string);
        if (!s || !text || size < 1) return kBadParameter;
        copyUtf8ToBuffer(utf16ToUtf8(*s), text, size);
        return kNoErr;
    });
}

// Copies at most size - 1 units and a terminating zero; length gets the
// whole string's length. text may be null (size 0) to ask for the length only.
ErrorCode GetAsUTF16(UnicodeStringHandle string, uint16_t* text, int32_t size, int32_t* length) {
    return guarded([&]() -> ErrorCode {
        const std::u16string* s = unicodeString(string);
        if (!s || (text && size < 1) || (!text && size != 0)) return kBadParameter;
        if (text) {
            const size_t n = std::min(s->size(), static_cast<size_t>(size - 1));
            std::copy_n(s->begin(), n, text);
            text[n] = 0;
        }
        if (length) *length = static_cast<int32_t>(s->size());
        return kNoErr;
    });
}

ErrorCode GetLength(UnicodeStringHandle string, int32_t* length) {
    return guarded([&]() -> ErrorCode {
        const std::u16string* s = unicodeString(string);
        if (!s || !length) return kBadParameter;
        *length = static_cast<int32_t>(s->size());
        return kNoErr;
    });
}

// ---- file paths ---------------------------------------------------------------

ErrorCode NewFilePath(FilePathHandle* path) {
    return guarded([&]() -> ErrorCode {
        if (!path) return kBadParameter;
        *path = newFilePath({});
        return *path ? kNoErr : kBadParameter;
    });
}

ErrorCode DisposeFilePath(FilePathHandle path) {
    return guarded([&]() -> ErrorCode { return disposeFilePath(path); });
}

ErrorCode SetFromPlatformPath(FilePathHandle path, const char* utf8Path) {
    return guarded([&]() -> ErrorCode {
        std::string* p = filePath(path);
        if (!p || !utf8Path) return kBadParameter;
        *p = utf8Path;
        return kNoErr;
    });
}

// A path that does not fit the buffer is not cut (a cut path names another
// file): the buffer gets the empty text and the answer is kBadParameter.
ErrorCode copyWhole(const std::string& text, char* buffer, int32_t size) {
    if (!buffer || size < 1) return kBadParameter;
    if (text.size() >= static_cast<size_t>(size)) {
        buffer[0] = '\0';
        return kBadParameter;
    }
    copyToBuffer(text, buffer, size);
    return kNoErr;
}

ErrorCode GetAsPlatformPath(FilePathHandle path, char* utf8Path, int32_t size) {
    return guarded([&]() -> ErrorCode {
        const std::string* p = filePath(path);
        if (!p) return kBadParameter;
        return copyWhole(*p, utf8Path, size);
    });
}

// The last component, as 8-bit text.
ErrorCode GetFileName(FilePathHandle path, char* name, int32_t size) {
    return guarded([&]() -> ErrorCode {
        const std::string* p = filePath(path);
        if (!p) return kBadParameter;
        const size_t slash = p->find_last_of('/');
        return copyWhole(utf8ToWindows1252(slash == std::string::npos ? *p : p->substr(slash + 1)), name, size);
    });
}

ErrorCode Exists(FilePathHandle path, int32_t* exists) {
    return guarded([&]() -> ErrorCode {
        const std::string* p = filePath(path);
        if (!p || !exists) return kBadParameter;
        struct stat info{};
        *exists = !p->empty() && ::stat(p->c_str(), &info) == 0 ? 1 : 0;
        return kNoErr;
    });
}

}  // namespace

std::u16string utf16Units(const uint16_t* text, int32_t length) {
    std::u16string units;
    if (length < 0)
        for (const uint16_t* p = text; *p; ++p) units += static_cast<char16_t>(*p);
    else
        units.assign(text, text + length);
    return units;
}

const BlocksSuite& blocksSuite() {
    static const BlocksSuite suite = {
        CARTO_FAULTABLE(AllocateBlock),
        CARTO_FAULTABLE(FreeBlock),
        CARTO_FAULTABLE(ReallocateBlock)};
    return suite;
}

const MdMemorySuite& mdMemorySuite() {
    static const MdMemorySuite suite = {
        CARTO_FAULTABLE(NewHandle),
        CARTO_FAULTABLE(DisposeHandle),
        CARTO_FAULTABLE(GetHandleSize),
        CARTO_FAULTABLE(SetHandleSize),
        CARTO_FAULTABLE(GetPointer)};
    return suite;
}

const UserSuite& userSuite() {
    static const UserSuite suite = {Cancel,       UpdateProgress, SetProgressText,
                                    CloseProgress, NumberToText,  TextToNumber};
    return suite;
}

const ContextSuite& contextSuite() {
    static const ContextSuite suite = {PushAppContext, PopAppContext};
    return suite;
}

const PreferenceSuite& preferenceSuite() {
    static const PreferenceSuite suite = {GetIntegerPreference, PutIntegerPreference, GetBooleanPreference,
                                          PutBooleanPreference, GetRealPreference,    PutRealPreference,
                                          GetStringPreference,  PutStringPreference,  GetPointPreference,
                                          PutPointPreference};
    return suite;
}

const UnicodeStringSuite& unicodeStringSuite() {
    static const UnicodeStringSuite suite = {NewUnicodeString, DisposeUnicodeString, SetFrom8Bit,
                                             SetFromUTF8,      SetFromUTF16,         GetAs8Bit,
                                             GetAsUTF8,        GetAsUTF16,           GetLength};
    return suite;
}

const FilePathSuite& filePathSuite() {
    static const FilePathSuite suite = {NewFilePath, DisposeFilePath, SetFromPlatformPath,
                                        GetAsPlatformPath, GetFileName, Exists};
    return suite;
}

}  // namespace host::suites
