// Text checks the test programs share: whether a text holds a part, and how
// often.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Occurrences of part in text, overlapping ones included.
inline size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace testsupport
