// The pieces of CSS's tokenising that both selector readers share: the one
// that builds what the matcher tests (selectors.cpp) and the one that tells
// whether a selector is valid at all (selector_syntax.cpp). Both must read
// names, escapes and lists alike, or a rule could count as valid and yet not
// match as read. Not part of the host's interface.
#pragma once

#include "css.hpp"

#include <host/model/text_encoding.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::inline svg::css::lexing {

inline std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

inline bool isNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}
inline bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-'; }
inline bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool isNewline(char c) { return c == '\n' || c == '\r' || c == '\f'; }

// The character of a hex escape whose digits start at i: up to six of them
// and one white space after them are read (i moves past them). Zero, a
// surrogate or a code beyond Unicode is the replacement character, so that
// the model's appendUtf8 always writes it as valid UTF-8.
inline char32_t hexEscape(std::string_view text, size_t& i) {
    uint32_t code = 0;
    for (int k = 0; k < 6 && i < text.size() && isHex(text[i]); ++k, ++i)
        code = code * 16 + static_cast<uint32_t>(text[i] <= '9' ? text[i] - '0' : (text[i] | 0x20) - 'a' + 10);
    if (i < text.size() && detail::isSpace(text[i])) ++i;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    return static_cast<char32_t>(code);
}

// Where the quote that closes the string opened at at stands (escapes
// skipped), or the text's end where the string is not closed.
inline size_t closingQuote(std::string_view text, size_t at) {
    size_t i = at + 1;
    for (; i < text.size() && text[i] != text[at]; ++i)
        if (text[i] == '\\') ++i;
    return std::min(i, text.size());
}

// Where the comma that ends the list item starting at from stands (outside
// strings, escapes, brackets and parentheses), or the text's end.
inline size_t nextComma(std::string_view text, size_t from) {
    int depth = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            i = closingQuote(text, i);
        } else if (c == '\\') {
            ++i;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return text.size();
}

}  // namespace host::svg::css::lexing
