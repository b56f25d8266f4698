// The check that a host run gave back everything the modules took.
#pragma once

#include <host/runtime/host.hpp>

#include <gtest/gtest.h>

namespace testsupport {

// Every handle, block, art set, dictionary reference, suite acquisition,
// text range, Unicode string and file path that was handed out is back.
inline void ExpectNothingLeft(const host::Counters& c) {
    EXPECT_EQ(c.liveHandles, 0);
    EXPECT_EQ(c.liveBlocks, 0);
    EXPECT_EQ(c.liveArtSets, 0);
    EXPECT_EQ(c.dictionaryRefs, 0);
    EXPECT_EQ(c.suiteAcquisitions, 0);
    EXPECT_EQ(c.textRanges, 0);
    EXPECT_EQ(c.unicodeStrings, 0);
    EXPECT_EQ(c.filePaths, 0);
}

}  // namespace testsupport
