// The selection routines against the fake host's flat list of art.
#include "fake_host.hpp"

#include <artkit/selection.hpp>
#include <shell/suites.hpp>

#include <gtest/gtest.h>

namespace {

template <class Suite>
void Take(fake::FakeHost& host, const char* name, int32_t version, const Suite*& variable) {
    const void* suite = nullptr;
    ASSERT_EQ(host.basic()->AcquireSuite(name, version, &suite), kNoErr);
    variable = static_cast<const Suite*>(suite);
}

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Take(host, kMatchingArtSuite, 5, sMatchingArt);
        Take(host, kPathSuite, 7, sPath);
        Take(host, kMdMemorySuite, 1, sMdMemory);
        Take(host, kArtSetSuite, 6, sArtSet);
    }
    void TearDown() override {
        sMatchingArt = nullptr;
        sPath = nullptr;
        sMdMemory = nullptr;
        sArtSet = nullptr;
        EXPECT_TRUE(host.liveArtSets.empty());
    }
    void AddPath(int16_t segments, bool selected = true, int16_t type = kPathArt) {
        host.art.push_back({type, selected, segments, kNoErr});
    }
    std::vector<int16_t> RequestedTypes(std::size_t request = 0) const {
        std::vector<int16_t> types;
        for (const ArtMatchSpec& spec : host.matchRequests.at(request)) types.push_back(spec.type);
        return types;
    }
    fake::FakeHost host;
};

TEST_F(SelectionTest, NoSelectedPathIsSelectionInvalid) {
    AddPath(4, false);
    AddPath(3, true, kGroupArt);
    MemHandle matches = reinterpret_cast<MemHandle>(0x1);
    int32_t count = -1, total = 12345;
    EXPECT_EQ(artkit::CollectSelectedPaths(&matches, &count, &total, 0), kSelectionInvalid);
    EXPECT_EQ(matches, nullptr);
    EXPECT_EQ(total, 12345);
    EXPECT_TRUE(host.liveHandles.empty());

    // The variant leaves the host's (empty) handle to the caller.
    EXPECT_EQ(artkit::CollectSelectedPathsNoDispose(&matches, &count, &total, 0), kSelectionInvalid);
    EXPECT_EQ(host.liveHandles.size(), matches != nullptr ? 1u : 0u);
    if (matches != nullptr) sMdMemory->DisposeHandle(matches);
}

TEST_F(SelectionTest, SumsSegmentsOfSelectedPathsAndType8) {
    AddPath(4);
    AddPath(9, false);
    AddPath(5, true, kForeignPathArt);
    AddPath(6);
    MemHandle matches = nullptr;
    int32_t count = 0, total = 0;
    ASSERT_EQ(artkit::CollectSelectedPaths(&matches, &count, &total, 0), kNoErr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total, 15);
    EXPECT_EQ(artkit::MatchedArt(matches, 1), host.artHandle(2));
    EXPECT_EQ(artkit::MatchedArt(matches, 3), nullptr);
    ASSERT_EQ(host.matchRequests.size(), 1u);
    EXPECT_EQ(RequestedTypes(), (std::vector<int16_t>{kPathArt, kForeignPathArt}));
    for (const ArtMatchSpec& spec : host.matchRequests[0]) {
        EXPECT_EQ(spec.whichAttrs, static_cast<uint32_t>(kArtSelected));
        EXPECT_EQ(spec.attrs, static_cast<uint32_t>(kArtSelected));
    }
    sMdMemory->DisposeHandle(matches);

    ASSERT_EQ(artkit::CollectSelectedPaths(&matches, &count, &total, 1), kNoErr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total, 4);
    sMdMemory->DisposeHandle(matches);
}

TEST_F(SelectionTest, SegmentCountErrorDisposesOnlyInTheDisposingForm) {
    AddPath(4);
    host.art.push_back({kPathArt, true, 0, kLayerLockedOrHidden});
    MemHandle matches = nullptr;
    int32_t count = 0, total = 0;
    EXPECT_EQ(artkit::CollectSelectedPaths(&matches, &count, &total, 0), kLayerLockedOrHidden);
    EXPECT_EQ(matches, nullptr);
    EXPECT_TRUE(host.liveHandles.empty());

    EXPECT_EQ(artkit::CollectSelectedPathsNoDispose(&matches, &count, &total, 0), kLayerLockedOrHidden);
    ASSERT_NE(matches, nullptr);
    EXPECT_EQ(host.liveHandles.size(), 1u);
    sMdMemory->DisposeHandle(matches);
}

TEST_F(SelectionTest, KindFlagsBuildTheirEntriesInOrder) {
    struct Case {
        uint32_t kinds;
        std::vector<int16_t> types;
    };
    const Case cases[] = {
        {0x31, {kPathArt, kGroupArt, kCompoundPathArt}},
        {0x3F, {kPathArt, kPlacedArt, kRasterArt, kGroupArt, kCompoundPathArt}},  // 0x2 is not a kind here
        {0x40, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        host.matchRequests.clear();
        ArtSetHandle set = nullptr;
        int32_t count = -1;
        ASSERT_EQ(artkit::CollectSelectedArtByKind(&set, c.kinds, &count, 1), kNoErr);
        EXPECT_EQ(RequestedTypes(), c.types) << c.kinds;
        EXPECT_EQ(set, nullptr);
        if (c.types.empty()) {
            EXPECT_EQ(count, 0);
        }
    }
    host.matchRequests.clear();
    ArtSetHandle set = nullptr;
    int32_t count = 0;
    ASSERT_EQ(artkit::CollectSelectedArtByExtendedKind(&set, 0x33, &count, 1), kNoErr);
    EXPECT_EQ(RequestedTypes(), (std::vector<int16_t>{kPathArt, kGroupArt, kCompoundPathArt, kSymbolArt}));
}

TEST_F(SelectionTest, ArtSetsCountSelectedOrAllAndStayWithTheCallerWithoutDispose) {
    AddPath(4);
    AddPath(4, false);
    AddPath(0, true, kGroupArt);
    AddPath(0, true, kSymbolArt);
    ArtSetHandle set = nullptr;
    int32_t count = 0;
    ASSERT_EQ(artkit::CollectSelectedArtByKind(&set, artkit::kArtKindPath | artkit::kArtKindGroup, &count, 0), kNoErr);
    EXPECT_EQ(count, 2);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(host.liveArtSets.size(), 1u);
    sArtSet->DisposeArtSet(&set);

    ASSERT_EQ(artkit::CollectArtByKind(&set, artkit::kArtKindPath, &count, 1), kNoErr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(set, nullptr);
    for (const ArtMatchSpec& spec : host.matchRequests.back()) {
        EXPECT_EQ(spec.whichAttrs, 0u);
        EXPECT_EQ(spec.attrs, 0u);
    }

    ASSERT_EQ(artkit::CollectSelectedArtByExtendedKind(&set, artkit::kArtKindSymbol, &count, 1), kNoErr);
    EXPECT_EQ(count, 1);
}

}  // namespace
