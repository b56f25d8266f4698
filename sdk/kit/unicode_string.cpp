#include <sdk/kit/unicode_string.hpp>

#include <array>
#include <vector>

namespace ai {
namespace {

// Code points of the bytes 0x80..0x9F; the gaps of the code page keep
// their own value (C1 controls) so that bytes round-trip.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t kReplacement = 0xFFFD;

void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

char16_t Windows1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighTable[byte - 0x80];
    return static_cast<char16_t>(byte);
}

unsigned char UnicodeToWindows1252(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<unsigned char>(unit);
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == unit) return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

UnicodeString::UnicodeString(const char* text) {
    if (text != nullptr) *this = FromWindows1252(text);
}

UnicodeString UnicodeString::FromWindows1252(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (char c : text) units.push_back(Windows1252ToUnicode(static_cast<unsigned char>(c)));
    return UnicodeString(std::move(units));
}

UnicodeString UnicodeString::FromUtf8(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            units.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            units.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = 1;
        for (; j <= extra && i + j < text.size(); ++j) {
            const auto next = static_cast<unsigned char>(text[i + j]);
            if ((next & 0xC0) != 0x80) break;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (j <= extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            units.push_back(kReplacement);
            i += j;  // skip the lead and the continuation bytes that were read
            continue;
        }
        AppendCodePoint(units, cp);
        i += extra + 1;
    }
    return UnicodeString(std::move(units));
}

UnicodeString UnicodeString::FromUtf16(std::u16string_view text) { return UnicodeString(std::u16string(text)); }

std::string UnicodeString::ToWindows1252() const {
    std::string out;
    out.reserve(units_.size());
    for (std::size_t i = 0; i < units_.size(); ++i) {
        const char16_t u = units_[i];
        // A surrogate pair is one character outside the code page.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units_.size() && units_[i + 1] >= 0xDC00 && units_[i + 1] <= 0xDFFF)
            ++i;
        out.push_back(static_cast<char>(UnicodeToWindows1252(u)));
    }
    return out;
}

std::string UnicodeString::ToUtf8() const {
    std::string out;
    out.reserve(units_.size());
    for (std::size_t i = 0; i < units_.size(); ++i) {
        const char16_t u = units_[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < units_.size() && units_[i + 1] >= 0xDC00 && units_[i + 1] <= 0xDFFF) {
                const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units_[i + 1] - 0xDC00);
                AppendUtf8(out, cp);
                ++i;
            } else {
                AppendUtf8(out, kReplacement);
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

UnicodeString::size_type UnicodeString::CopyToWindows1252(char* buffer, size_type size) const {
    if (buffer == nullptr || size == 0) return 0;
    const std::string bytes = ToWindows1252();
    const size_type n = bytes.size() < size - 1 ? bytes.size() : size - 1;
    bytes.copy(buffer, n);
    buffer[n] = '\0';
    return n;
}

UnicodeString& UnicodeString::append(const UnicodeString& other) {
    units_ += other.units_;
    return *this;
}

UnicodeString UnicodeString::substr(size_type pos, size_type count) const {
    if (pos >= units_.size()) return UnicodeString();
    return UnicodeString(units_.substr(pos, count));
}

UnicodeString& UnicodeString::erase(size_type pos, size_type count) {
    if (pos < units_.size()) units_.erase(pos, count);
    return *this;
}

void UnicodeString::pop_back() {
    if (!units_.empty()) units_.pop_back();
}

ErrorCode UnicodeString::FromHost(const UnicodeStringSuite& suite, UnicodeStringHandle handle, UnicodeString& out) {
    if (suite.GetLength == nullptr || suite.GetAsUTF16 == nullptr) return kBadParameter;
    int32_t length = 0;
    ErrorCode error = suite.GetLength(handle, &length);
    if (error != kNoErr) return error;
    if (length < 0) return kBadParameter;
    std::vector<uint16_t> buffer(static_cast<std::size_t>(length) + 1, 0);
    int32_t got = 0;
    error = suite.GetAsUTF16(handle, buffer.data(), static_cast<int32_t>(buffer.size()), &got);
    if (error != kNoErr) return error;
    if (got < 0) got = 0;
    if (got > length) got = length;
    std::u16string units;
    units.reserve(static_cast<std::size_t>(got));
    for (int32_t i = 0; i < got; ++i) units.push_back(static_cast<char16_t>(buffer[static_cast<std::size_t>(i)]));
    out = UnicodeString(std::move(units));
    return kNoErr;
}

ErrorCode UnicodeString::ToHost(const UnicodeStringSuite& suite, UnicodeStringHandle handle) const {
    if (suite.SetFromUTF16 == nullptr) return kBadParameter;
    std::vector<uint16_t> buffer(units_.begin(), units_.end());
    buffer.push_back(0);
    return suite.SetFromUTF16(handle, buffer.data(), static_cast<int32_t>(units_.size()));
}

}  // namespace ai
