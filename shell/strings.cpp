#include <shell/strings.hpp>

#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace shell {

std::size_t CStringLength(const char* text) {
    return std::strlen(text);
}

std::size_t CStringLength(const char* text, std::size_t maxBytes) {
    const void* zero = std::memchr(text, '\0', maxBytes);
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : maxBytes;
}

unsigned char* ToLengthPrefixed(char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return nullptr;
    const std::size_t length = CStringLength(buffer, size);
    if (length == size || length > kMaxLengthPrefixed) return nullptr;
    // length < size, so the characters moved one byte up still fit.
    std::memmove(buffer + 1, buffer, length);
    auto* result = reinterpret_cast<unsigned char*>(buffer);
    result[0] = static_cast<unsigned char>(length);
    return result;
}

char* ToZeroTerminated(unsigned char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return nullptr;
    const std::size_t length = std::min<std::size_t>(buffer[0], size - 1);
    std::memmove(buffer, buffer + 1, length);
    buffer[length] = 0;
    return reinterpret_cast<char*>(buffer);
}

char* NumberToText(int32_t number, char* out, std::size_t size) {
    if (out == nullptr || size == 0) return out;
    unsigned char text[kMaxLengthPrefixed + 1] = {};
    if (sUser != nullptr && sUser->NumberToText != nullptr &&
        sUser->NumberToText(static_cast<float>(number), 0, text) == kNoErr) {
        ToZeroTerminated(text, sizeof text);
    } else {
        // snprintf rather than std::to_chars: the latter's tables would be
        // exported from the module as unique symbols.
        std::snprintf(reinterpret_cast<char*>(text), sizeof text, "%d", static_cast<int>(number));
    }
    return CopyCStringBounded(out, reinterpret_cast<const char*>(text), size);
}

bool TextToNumber(char* buffer, std::size_t size, int32_t* number) {
    unsigned char* text = ToLengthPrefixed(buffer, size);
    if (text == nullptr || number == nullptr || sUser == nullptr || sUser->TextToNumber == nullptr) return false;
    float value = 0.0f;
    if (sUser->TextToNumber(text, &value) != kNoErr || !std::isfinite(value)) return false;
    // Drop the fraction, then keep the low 16 bits as a signed value.
    double wrapped = std::fmod(std::trunc(static_cast<double>(value)), 65536.0);
    if (wrapped < 0.0) wrapped += 65536.0;
    *number = static_cast<int16_t>(static_cast<uint16_t>(wrapped));
    return true;
}

int32_t CodeFromText(const unsigned char* buffer, std::size_t size) {
    uint32_t code = 0;
    for (std::size_t i = 1; i <= 4; ++i) code = (code << 8) | (i < size ? buffer[i] : 0u);
    return static_cast<int32_t>(code);
}

bool CodeToText(int32_t code, unsigned char* out, std::size_t size) {
    if (out == nullptr || size < 5) return false;
    const auto bits = static_cast<uint32_t>(code);
    out[0] = 4;
    out[1] = static_cast<unsigned char>(bits >> 24);
    out[2] = static_cast<unsigned char>(bits >> 16);
    out[3] = static_cast<unsigned char>(bits >> 8);
    out[4] = static_cast<unsigned char>(bits);
    return true;
}

char* AppendCString(char* destination, std::size_t size, const char* source, std::size_t count) {
    if (destination == nullptr || size == 0) return destination;
    const std::size_t length = CStringLength(destination, size);
    if (length == size) return destination;  // not terminated: there is no room to append
    const std::size_t room = size - 1 - length;
    const std::size_t take = std::min({count, room, CStringLength(source, std::min(count, room))});
    std::memcpy(destination + length, source, take);
    destination[length + take] = '\0';
    return destination;
}

char* CopyCStringBounded(char* destination, const char* source, std::size_t size) {
    if (destination == nullptr || size == 0) return destination;
    destination[0] = '\0';
    return AppendCString(destination, size, source, size - 1);
}

char* AppendCStringBounded(char* destination, const char* source, std::size_t size) {
    if (destination == nullptr || size == 0) return destination;
    return AppendCString(destination, size, source, size);
}

namespace {

// The most characters a length-prefixed destination of size bytes can hold.
std::size_t LengthPrefixedCapacity(std::size_t size) {
    return size == 0 ? 0 : std::min(kMaxLengthPrefixed, size - 1);
}

}  // namespace

unsigned char* CopyLengthPrefixed(unsigned char* destination, std::size_t size, const unsigned char* source) {
    if (destination == nullptr || size == 0) return destination;
    const std::size_t length = std::min<std::size_t>(source[0], LengthPrefixedCapacity(size));
    std::memmove(destination + 1, source + 1, length);
    destination[0] = static_cast<unsigned char>(length);
    return destination;
}

unsigned char* AppendLengthPrefixed(unsigned char* destination, std::size_t size, const unsigned char* source) {
    if (destination == nullptr || size == 0) return destination;
    const std::size_t capacity = LengthPrefixedCapacity(size);
    const std::size_t have = std::min<std::size_t>(destination[0], capacity);
    const std::size_t add = std::min<std::size_t>(source[0], capacity - have);
    std::memmove(destination + 1 + have, source + 1, add);
    destination[0] = static_cast<unsigned char>(have + add);
    return destination;
}

unsigned char* PrependLengthPrefixed(unsigned char* destination, std::size_t size, const unsigned char* source) {
    if (destination == nullptr || size == 0) return destination;
    const std::size_t capacity = LengthPrefixedCapacity(size);
    const std::size_t front = std::min<std::size_t>(source[0], capacity);
    const std::size_t keep = std::min<std::size_t>(destination[0], capacity - front);
    std::memmove(destination + 1 + front, destination + 1, keep);
    std::memmove(destination + 1, source + 1, front);
    destination[0] = static_cast<unsigned char>(front + keep);
    return destination;
}

bool ToPostScriptLiteral(char* destination, std::size_t size, const char* source) {
    if (destination == nullptr || size == 0) return false;
    if (size < 3) {  // not even "()" and the terminator
        destination[0] = '\0';
        return false;
    }
    std::size_t out = 0;
    destination[out++] = '(';
    bool complete = true;
    for (const char* p = source; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        char piece[4];
        std::size_t length = 0;
        if (byte < 32 || byte >= 127) {
            piece[0] = '\\';
            piece[1] = static_cast<char>('0' + ((byte >> 6) & 7));
            piece[2] = static_cast<char>('0' + ((byte >> 3) & 7));
            piece[3] = static_cast<char>('0' + (byte & 7));
            length = 4;
        } else if (byte == '(' || byte == ')' || byte == '\\') {
            piece[0] = '\\';
            piece[1] = static_cast<char>(byte);
            length = 2;
        } else {
            piece[0] = static_cast<char>(byte);
            length = 1;
        }
        // Keep room for the closing parenthesis and the terminator.
        if (out + length + 2 > size) {
            complete = false;
            break;
        }
        std::memcpy(destination + out, piece, length);
        out += length;
    }
    destination[out++] = ')';
    destination[out] = '\0';
    return complete;
}

bool LengthPrefixedToPostScriptLiteral(unsigned char* destination, std::size_t size, unsigned char* source,
                                       std::size_t sourceSize) {
    if (destination == nullptr || size == 0 || source == nullptr || sourceSize == 0) return false;
    char* text = ToZeroTerminated(source, sourceSize);
    // At most 255 literal characters plus the terminator, so that the
    // conversion back to length-prefixed cannot be refused.
    auto* literal = reinterpret_cast<char*>(destination);
    const bool complete = ToPostScriptLiteral(literal, std::min(size, kMaxLengthPrefixed + 1), text);
    ToLengthPrefixed(literal, size);
    ToLengthPrefixed(text, sourceSize);
    return complete;
}

}  // namespace shell
