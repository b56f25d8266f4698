#include <sdk/kit/pstr.hpp>

#include <cstring>
#include <string>

namespace ai {

std::size_t PStr::Assign(std::string_view bytes) {
    if (capacity_ == 0) return 0;
    const std::size_t n = bytes.size() < MaxLength() ? bytes.size() : MaxLength();
    // memmove: the bytes may come from this very buffer (in-place conversion).
    std::memmove(buffer_ + 1, bytes.data(), n);
    buffer_[0] = static_cast<unsigned char>(n);
    return n;
}

std::size_t PStr::Assign(const UnicodeString& text) {
    UnicodeString fitted = text;
    std::string bytes = fitted.ToWindows1252();
    while (bytes.size() > MaxLength()) {
        fitted.pop_back();
        bytes = fitted.ToWindows1252();
    }
    return Assign(std::string_view(bytes));
}

}  // namespace ai
