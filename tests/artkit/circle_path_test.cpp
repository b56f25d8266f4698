// The four-segment circle path, against a recording stand-in for the path
// suite.
#include <artkit/path_io.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what the circle routine asks of the path suite; failAt makes the
// call with that number (counted from 0) answer an error.
struct PathRecorder {
    struct Set {
        int16_t first, count;
        PathSegment segment;
    };
    std::vector<Set> sets;
    std::vector<int32_t> closed;
    int calls = 0;
    int failAt = -1;
};
PathRecorder* gRecorder = nullptr;
constexpr ErrorCode kFakeError = SDK_FOURCC('F', 'A', 'K', 'E');

ErrorCode RecordSetSegments(ArtHandle, int16_t first, int16_t count, const PathSegment* segments) {
    if (gRecorder->calls++ == gRecorder->failAt) return kFakeError;
    gRecorder->sets.push_back({first, count, segments[0]});
    return 0;
}

ErrorCode RecordSetClosed(ArtHandle, int32_t closed) {
    if (gRecorder->calls++ == gRecorder->failAt) return kFakeError;
    gRecorder->closed.push_back(closed);
    return 0;
}

class MakeCirclePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRecorder = &recorder;
        suite.SetPathSegments = RecordSetSegments;
        suite.SetPathClosed = RecordSetClosed;
    }
    void TearDown() override { gRecorder = nullptr; }
    PathRecorder recorder;
    PathSuite suite{};
    ArtHandle path = reinterpret_cast<ArtHandle>(0x1234);
};

void ExpectPoint(FloatPoint p, float x, float y, const char* what) {
    EXPECT_EQ(p.x, x) << what;
    EXPECT_EQ(p.y, y) << what;
}

TEST_F(MakeCirclePathTest, SetsFourCornerSegmentsClockwiseFromTheTopThenCloses) {
    // Radius 1.8 gives handles exactly 1 point long.
    ASSERT_EQ(artkit::MakeCirclePath(suite, path, 10, 20, 1.8), 0);
    ASSERT_EQ(recorder.sets.size(), 4u);
    for (int16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder.sets[i].first, i);
        EXPECT_EQ(recorder.sets[i].count, 1);
        EXPECT_EQ(recorder.sets[i].segment.corner, 1);
    }
    const float r = 1.8f;
    ExpectPoint(recorder.sets[0].segment.anchor, 10, 20 + r, "top anchor");
    ExpectPoint(recorder.sets[0].segment.in, 9, 20 + r, "top in");
    ExpectPoint(recorder.sets[0].segment.out, 11, 20 + r, "top out");
    ExpectPoint(recorder.sets[1].segment.anchor, 10 + r, 20, "right anchor");
    ExpectPoint(recorder.sets[1].segment.in, 10 + r, 21, "right in");
    ExpectPoint(recorder.sets[1].segment.out, 10 + r, 19, "right out");
    ExpectPoint(recorder.sets[2].segment.anchor, 10, 20 - r, "bottom anchor");
    ExpectPoint(recorder.sets[2].segment.in, 11, 20 - r, "bottom in");
    ExpectPoint(recorder.sets[2].segment.out, 9, 20 - r, "bottom out");
    ExpectPoint(recorder.sets[3].segment.anchor, 10 - r, 20, "left anchor");
    ExpectPoint(recorder.sets[3].segment.in, 10 - r, 19, "left in");
    ExpectPoint(recorder.sets[3].segment.out, 10 - r, 21, "left out");
    ASSERT_EQ(recorder.closed.size(), 1u);
    EXPECT_EQ(recorder.closed[0], 1);
}

TEST_F(MakeCirclePathTest, StopsAtTheFirstError) {
    recorder.failAt = 2;  // the third segment
    EXPECT_EQ(artkit::MakeCirclePath(suite, path, 0, 0, 5), kFakeError);
    EXPECT_EQ(recorder.sets.size(), 2u);
    EXPECT_TRUE(recorder.closed.empty());
}

TEST_F(MakeCirclePathTest, ReportsAnErrorOfTheClosing) {
    recorder.failAt = 4;
    EXPECT_EQ(artkit::MakeCirclePath(suite, path, 0, 0, 5), kFakeError);
    EXPECT_EQ(recorder.sets.size(), 4u);
}

}  // namespace
