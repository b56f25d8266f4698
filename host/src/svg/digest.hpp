// A digest of a file's bytes, taken while the reader reads them, so that a
// save can tell whether the file on disk is still the one it read by its
// content: a program that rewrote it in place, keeping its size and time
// stamp, must not have its bytes copied as if they were what was read.
//
// Two polynomials over the integers modulo the prime 2^61 - 1, evaluated at
// keys drawn at random below 2^59 once per process, the text taken in words
// of 7 bytes and its length last. Two different texts of n words agree on
// one key with probability at most (n + 1) / 2^59, whatever they hold (the
// keys are never seen outside): on both below 2^-63 for the largest file the
// reader takes (1 GiB). One multiplication and one fold per word and key.
// Not part of the host's interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::inline svg {

class ContentDigest {
public:
    struct Value {
        uint64_t a = 0, b = 0, bytes = 0;
        bool operator==(const Value&) const = default;
    };

    // Takes the next bytes of the text.
    void add(const char* data, size_t size);
    // The digest of every byte added so far.
    Value value() const;

private:
    struct Keys;
    static const Keys& keys();
    void word(uint64_t w, const Keys& keys);
    uint64_t a_ = 0, b_ = 0;  // the two polynomials so far
    uint64_t bytes_ = 0;      // bytes added
    uint64_t pending_ = 0;    // the bytes of a word not yet complete, little-endian
    unsigned pendingBytes_ = 0;
};

}  // namespace host::svg
