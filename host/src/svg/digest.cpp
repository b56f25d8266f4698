#include "digest.hpp"

#include <bit>
#include <cstring>
#include <random>

namespace host::inline svg {

namespace {

constexpr uint64_t kPrime = (uint64_t{1} << 61) - 1;
constexpr unsigned kWordBytes = 7;  // a word below the prime, so that words map to residues one to one

constexpr uint64_t kKeyBound = uint64_t{1} << 59;

// A number below 2^62 that is x modulo the prime, for x below 2^121 + 2^56
// (a running value below 2^62 times a key below 2^59, plus a word): one
// fold, 2^61 = 1 modulo the prime. The value is made the least residue only
// at the end.
uint64_t fold(unsigned __int128 x) {
    return static_cast<uint64_t>(x & kPrime) + static_cast<uint64_t>(x >> 61);
}

uint64_t leastResidue(uint64_t r) {
    r = (r & kPrime) + (r >> 61);
    return r >= kPrime ? r - kPrime : r;
}

}  // namespace

struct ContentDigest::Keys {
    uint64_t a, b;
};

// Drawn once, from the system's entropy: a text cannot be made to collide
// with another for keys it does not know.
const ContentDigest::Keys& ContentDigest::keys() {
    static const Keys k = [] {
        std::random_device device;
        auto draw = [&] {
            const uint64_t v = (uint64_t{device()} << 32 | device()) % kKeyBound;
            return v < 2 ? v + 2 : v;
        };
        const uint64_t a = draw();
        return Keys{a, draw()};
    }();
    return k;
}

inline void ContentDigest::word(uint64_t w, const Keys& k) {
    a_ = fold(static_cast<unsigned __int128>(a_) * k.a + w);
    b_ = fold(static_cast<unsigned __int128>(b_) * k.b + w);
}

void ContentDigest::add(const char* data, size_t size) {
    const Keys& k = keys();
    bytes_ += size;
    auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* end = p + size;
    // Complete the word left over from the last bytes.
    while (pendingBytes_ && p < end) {
        pending_ |= uint64_t{*p++} << (8 * pendingBytes_);
        if (++pendingBytes_ == kWordBytes) {
            word(pending_, k);
            pending_ = 0;
            pendingBytes_ = 0;
        }
    }
    for (; end - p >= 8; p += kWordBytes) {
        uint64_t w;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&w, p, 8);
            w &= (uint64_t{1} << 56) - 1;  // the eighth byte is the next word's
        } else {
            w = 0;
            for (unsigned i = 0; i < kWordBytes; ++i) w |= uint64_t{p[i]} << (8 * i);
        }
        word(w, k);
    }
    for (; p < end; ++p) pending_ |= uint64_t{*p} << (8 * pendingBytes_++);
    if (pendingBytes_ == kWordBytes) {
        word(pending_, k);
        pending_ = 0;
        pendingBytes_ = 0;
    }
}

ContentDigest::Value ContentDigest::value() const {
    // The last, partial word, and the length, which tells a text from the
    // same text with zero bytes after it.
    const Keys& k = keys();
    ContentDigest last = *this;
    if (last.pendingBytes_) last.word(last.pending_, k);
    last.word(bytes_ % kPrime, k);
    return {leastResidue(last.a_), leastResidue(last.b_), bytes_};
}

}  // namespace host::svg
