#include "geometry/random.hpp"

#include <gtest/gtest.h>

// The known opening of the sequence from seed 1, and the wrap of the 32-bit
// state: the drawings of the pattern modules depend on both.
TEST(LinearCongruentialGenerator, KnownSequenceAndStateWrap)
{
    LinearCongruentialGenerator rng(1);
    const uint32_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (uint32_t value : expected) EXPECT_EQ(rng.Next(), value);

    LinearCongruentialGenerator wrap(0xFFFFFFFFu);
    wrap.Next();
    EXPECT_EQ(wrap.State(), static_cast<uint32_t>(0xFFFFFFFFull * 214013ull + 2531011ull));

    LinearCongruentialGenerator reseeded(7);
    const uint32_t first = reseeded.Next();
    reseeded.Next();
    reseeded.Seed(7);
    EXPECT_EQ(reseeded.Next(), first);
    EXPECT_LE(LinearCongruentialGenerator(123).NextUniform(), 1.0);
}
