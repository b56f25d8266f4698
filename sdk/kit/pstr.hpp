// ai::PStr: a length-prefixed string in a caller's byte buffer: byte 0
// holds the length (at most 255), the characters follow without a
// terminator. The object is a view; it never owns or grows the buffer and
// never writes past its capacity.
#ifndef CARTO_SDK_KIT_PSTR_HPP
#define CARTO_SDK_KIT_PSTR_HPP

#include <sdk/kit/unicode_string.hpp>

#include <cstddef>
#include <string_view>

namespace ai {

class PStr {
public:
    static constexpr std::size_t kMaxLength = 255;

    // capacity counts every byte of the buffer, the length byte included.
    PStr(unsigned char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(buffer ? capacity : 0) {}

    // The longest text that fits: min(255, capacity - 1).
    std::size_t MaxLength() const {
        if (capacity_ == 0) return 0;
        return capacity_ - 1 < kMaxLength ? capacity_ - 1 : kMaxLength;
    }
    // The stored length, bounded by what the buffer can hold.
    std::size_t length() const {
        if (capacity_ == 0) return 0;
        const std::size_t n = buffer_[0];
        return n < MaxLength() ? n : MaxLength();
    }
    std::string_view view() const {
        return capacity_ == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(buffer_ + 1), length());
    }
    const unsigned char* data() const { return buffer_; }

    // Stores the bytes, cut to MaxLength(). Returns the stored length.
    std::size_t Assign(std::string_view bytes);
    // Stores the Windows-1252 form of text, dropping characters from the
    // end until it fits. Returns the stored length.
    std::size_t Assign(const UnicodeString& text);

    UnicodeString ToUnicode() const { return UnicodeString::FromWindows1252(view()); }

private:
    unsigned char* buffer_;
    std::size_t capacity_;
};

}  // namespace ai

#endif
