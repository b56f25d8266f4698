// The digest a save compares a file's content by: the same text gives the
// same value however it comes in pieces (byte by byte, whole, random
// splits), and a text that differs in any one byte, or by a byte more or
// less (a zero byte too), gives another.
#include "digest.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using host::svg::ContentDigest;

ContentDigest::Value digestOf(const std::string& text) {
    ContentDigest d;
    d.add(text.data(), text.size());
    return d.value();
}

std::tuple<uint64_t, uint64_t, uint64_t> key(const ContentDigest::Value& v) { return {v.a, v.b, v.bytes}; }

TEST(ContentDigest, IsTheSameForAnySplitAndTellsEveryOneByteChange) {
    uint64_t state = 4611u;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    for (size_t length : {0u, 1u, 6u, 7u, 8u, 13u, 14u, 15u, 64u, 301u}) {
        SCOPED_TRACE(length);
        std::string text(length, '\0');
        for (char& c : text) c = static_cast<char>(next());
        const ContentDigest::Value whole = digestOf(text);
        EXPECT_EQ(whole.bytes, length);

        ContentDigest bytewise;
        for (char c : text) bytewise.add(&c, 1);
        EXPECT_EQ(bytewise.value(), whole);
        for (int round = 0; round < 20; ++round) {
            ContentDigest split;
            for (size_t at = 0; at < length;) {
                const size_t n = std::min<size_t>(length - at, next() % 17);
                split.add(text.data() + at, n);
                at += n;
            }
            EXPECT_EQ(split.value(), whole);
        }

        // Every single-byte change, one byte more (a zero byte too), one less: all differ.
        std::set<std::tuple<uint64_t, uint64_t, uint64_t>> seen{key(whole)};
        std::vector<std::string> variants{text + '\0', text + 'x'};
        if (length) variants.push_back(text.substr(0, length - 1));
        for (size_t i = 0; i < length; ++i)
            for (unsigned flip : {1u, 0x80u}) {
                std::string v = text;
                v[i] = static_cast<char>(v[i] ^ flip);
                variants.push_back(v);
            }
        for (const std::string& v : variants) EXPECT_TRUE(seen.insert(key(digestOf(v))).second);
    }
}

}  // namespace
