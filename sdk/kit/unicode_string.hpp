// ai::UnicodeString: a text held as UTF-16 code units, with conversions
// to and from the two 8-bit forms this system meets: Windows-1252 (the
// modules' fixed char buffers, resource texts, menu and dialog texts) and
// UTF-8 (file paths of this system).
//
// The class is self-contained; it talks to the host only through the two
// explicit handle conversions at the end, which use the host's Unicode
// string service.
//
// Windows-1252: the five code points the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so any
// byte string survives a round trip. Characters outside the code page
// become '?' on the way back. Invalid UTF-8 decodes to U+FFFD per broken
// sequence; an unpaired surrogate encodes as U+FFFD.
#ifndef CARTO_SDK_KIT_UNICODE_STRING_HPP
#define CARTO_SDK_KIT_UNICODE_STRING_HPP

#include <sdk/suites.h>
#include <sdk/types.h>

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace ai {

class UnicodeString {
public:
    using size_type = std::size_t;
    static constexpr size_type npos = std::u16string::npos;

    UnicodeString() = default;
    // From a zero-terminated Windows-1252 text; null gives the empty string.
    explicit UnicodeString(const char* text);
    explicit UnicodeString(std::u16string text) : units_(std::move(text)) {}

    static UnicodeString FromWindows1252(std::string_view text);
    static UnicodeString FromUtf8(std::string_view text);
    static UnicodeString FromUtf16(std::u16string_view text);

    std::string ToWindows1252() const;
    std::string ToUtf8() const;
    const std::u16string& Utf16() const { return units_; }

    // Writes the Windows-1252 form into buffer[0 .. size-1], always
    // zero-terminated when size > 0, dropping what does not fit. Returns
    // the number of characters written (without the terminator).
    size_type CopyToWindows1252(char* buffer, size_type size) const;

    size_type length() const { return units_.size(); }
    bool empty() const { return units_.empty(); }
    // The code unit at index, or 0 past the end.
    char16_t at(size_type index) const { return index < units_.size() ? units_[index] : u'\0'; }

    UnicodeString& append(const UnicodeString& other);
    UnicodeString& operator+=(const UnicodeString& other) { return append(other); }
    UnicodeString substr(size_type pos, size_type count = npos) const;
    UnicodeString& erase(size_type pos, size_type count = npos);
    void pop_back();
    size_type find(const UnicodeString& what, size_type pos = 0) const { return units_.find(what.units_, pos); }
    size_type find(char16_t what, size_type pos = 0) const { return units_.find(what, pos); }
    size_type rfind(char16_t what, size_type pos = npos) const { return units_.rfind(what, pos); }

    friend bool operator==(const UnicodeString&, const UnicodeString&) = default;
    friend std::strong_ordering operator<=>(const UnicodeString& a, const UnicodeString& b) {
        return a.units_ <=> b.units_;
    }

    // Host interop: reads the text of a host Unicode string handle, or sets
    // a host handle to this text. Both answer the service's error code.
    static ErrorCode FromHost(const UnicodeStringSuite& suite, UnicodeStringHandle handle, UnicodeString& out);
    ErrorCode ToHost(const UnicodeStringSuite& suite, UnicodeStringHandle handle) const;

private:
    std::u16string units_;
};

// Single-character conversions of Windows-1252, exposed for callers that
// walk texts themselves.
char16_t Windows1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code unit, or '?' when the code page lacks it.
unsigned char UnicodeToWindows1252(char16_t unit);

}  // namespace ai

#endif
