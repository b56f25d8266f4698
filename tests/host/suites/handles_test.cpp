// Handle checking: null, foreign and disposed handles and bad indexes give
// error codes, never a crash; without a document the suites answer kNoDocument.
#include "suite_fixture.hpp"

#include <functional>

using namespace host;
using suites_test::SuiteTest;

namespace {

class Handles : public SuiteTest {
protected:
    // Runs every art-taking operation with handle x and expects code.
    void expectArtRefused(ArtHandle x, ErrorCode code, const char* what) {
        int16_t type = 0, count = 0;
        int32_t value = 0;
        ArtHandle out = nullptr;
        LayerHandle layerOut = nullptr;
        FloatRect bounds{};
        PathSegment seg{};
        PathStyle style{};
        float opacity = 0;
        char name[16];
        DictionaryRef dictionary = nullptr;
        TextRangeHandle range = nullptr;
        FloatMatrix identity{1, 0, 0, 1, 0, 0};
        const std::vector<std::pair<const char*, std::function<ErrorCode()>>> calls = {
            {"GetArtType", [&] { return art->GetArtType(x, &type); }},
            {"GetArtParent", [&] { return art->GetArtParent(x, &out); }},
            {"GetArtFirstChild", [&] { return art->GetArtFirstChild(x, &out); }},
            {"GetArtSibling", [&] { return art->GetArtSibling(x, &out); }},
            {"GetArtPriorSibling", [&] { return art->GetArtPriorSibling(x, &out); }},
            {"GetLayerOfArt", [&] { return art->GetLayerOfArt(x, &layerOut); }},
            {"DisposeArt", [&] { return art->DisposeArt(x); }},
            {"ReorderArt", [&] { return art->ReorderArt(x, kPlaceAboveAll, nullptr); }},
            {"DuplicateArt", [&] { return art->DuplicateArt(x, kPlaceAboveAll, nullptr, &out); }},
            {"GetArtUserAttr", [&] { return art->GetArtUserAttr(x, kArtSelected, &value); }},
            {"SetArtUserAttr", [&] { return art->SetArtUserAttr(x, kArtSelected, kArtSelected); }},
            {"GetArtName", [&] { return art->GetArtName(x, name, sizeof name, &value); }},
            {"SetArtName", [&] { return art->SetArtName(x, "n"); }},
            {"GetArtBounds", [&] { return art->GetArtBounds(x, &bounds); }},
            {"ValidArt", [&] { return art->ValidArt(x); }},
            {"GetArtDictionary", [&] { return art->GetArtDictionary(x, &dictionary); }},
            {"HasDictionary", [&] { return art->HasDictionary(x, &value); }},
            {"TransformArt", [&] { return art->TransformArt(x, &identity); }},
            {"GetPathSegmentCount", [&] { return path->GetPathSegmentCount(x, &count); }},
            {"SetPathSegmentCount", [&] { return path->SetPathSegmentCount(x, 2); }},
            {"GetPathSegments", [&] { return path->GetPathSegments(x, 0, 1, &seg); }},
            {"SetPathSegments", [&] { return path->SetPathSegments(x, 0, 1, &seg); }},
            {"InsertPathSegments", [&] { return path->InsertPathSegments(x, -1, 1, &seg); }},
            {"DeletePathSegments", [&] { return path->DeletePathSegments(x, 0, 1); }},
            {"GetPathClosed", [&] { return path->GetPathClosed(x, &value); }},
            {"SetPathClosed", [&] { return path->SetPathClosed(x, 1); }},
            {"ReversePathSegments", [&] { return path->ReversePathSegments(x); }},
            {"GetPathStyle", [&] { return pathStyle->GetPathStyle(x, &style); }},
            {"SetPathStyle", [&] { return pathStyle->SetPathStyle(x, &style); }},
            {"GetOpacity", [&] { return blend->GetOpacity(x, &opacity); }},
            {"SetOpacity", [&] { return blend->SetOpacity(x, 0.5f); }},
            {"GetTextRange", [&] { return textFrame->GetTextRange(x, &range); }},
            {"GetFontSize", [&] { return textFrame->GetFontSize(x, &opacity); }},
        };
        for (const auto& [call, run] : calls) EXPECT_EQ(run(), code) << what << ": " << call;
        if (x) {  // a null reference art is allowed: the current layer
            EXPECT_EQ(art->NewArt(kPathArt, kPlaceAbove, x, &out), code) << what << ": NewArt";
            EXPECT_EQ(out, nullptr);
        }
        EXPECT_EQ(dictionary, nullptr);
        EXPECT_EQ(range, nullptr);
        expectCountersClear();
    }
};

}  // namespace

TEST_F(Handles, NullForeignAndDisposedArtAreRefusedEverywhere) {
    expectArtRefused(nullptr, kBadParameter, "null");
    int local = 0;
    expectArtRefused(reinterpret_cast<ArtHandle>(&local), kBadParameter, "foreign");
    LayerHandle aLayer = nullptr;
    ASSERT_EQ(layer->GetFirstLayer(&aLayer), kNoErr);
    expectArtRefused(reinterpret_cast<ArtHandle>(aLayer), kBadParameter, "layer as art");

    ArtHandle gone = newPath("gone");
    ASSERT_EQ(art->DisposeArt(gone), kNoErr);
    expectArtRefused(gone, kBadParameter, "disposed");
}

// New art may take the memory of disposed art; the old handle stays dead.
TEST_F(Handles, DisposedHandleNeverNamesLaterArt) {
    for (int i = 0; i < 50; ++i) {
        ArtHandle old = newPath("old");
        ASSERT_EQ(art->DisposeArt(old), kNoErr);
        ArtHandle fresh = newPath("fresh");
        EXPECT_NE(fresh, old);
        EXPECT_EQ(art->ValidArt(old), kBadParameter);
        EXPECT_EQ(art->ValidArt(fresh), kNoErr);
        ASSERT_EQ(art->DisposeArt(fresh), kNoErr);
    }
}

TEST_F(Handles, LayersListsSetsAndStringsAreChecked) {
    int local = 0;
    void* foreign = &local;
    int32_t value = 0;
    LayerHandle l = nullptr;
    char title[16];
    EXPECT_EQ(layer->GetLayerTitle(nullptr, title, sizeof title), kBadParameter);
    EXPECT_EQ(layer->SetLayerVisible(static_cast<LayerHandle>(foreign), 0), kBadParameter);
    EXPECT_EQ(layer->GetNthLayer(1, &l), kIndexOutOfRange);
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(layer->GetNthLayer(-1, &l), kIndexOutOfRange);
    EXPECT_EQ(layer->GetLayerByTitle(&l, "no such layer"), kNotFound);
    EXPECT_EQ(l, nullptr);

    // A deleted layer's handle is dead; the last layer cannot go.
    LayerHandle extra = nullptr;
    ASSERT_EQ(layer->InsertLayer(nullptr, kPlaceAboveAll, &extra), kNoErr);
    ASSERT_EQ(layer->DeleteLayer(extra), kNoErr);
    EXPECT_EQ(layer->GetLayerVisible(extra, &value), kBadParameter);
    ASSERT_EQ(layer->GetFirstLayer(&l), kNoErr);
    EXPECT_EQ(layer->DeleteLayer(l), kBadParameter);
    EXPECT_EQ(layer->InsertLayer(nullptr, kPlaceAbove, &extra), kBadParameter);  // above no layer
    EXPECT_EQ(layer->InsertLayer(l, 42, &extra), kBadParameter);

    SwatchListHandle list = nullptr;
    ASSERT_EQ(swatches->GetSwatchList(nullptr, &list), kNoErr);
    EXPECT_EQ(swatches->GetNthSwatch(list, 100000), nullptr);
    EXPECT_EQ(swatches->GetNthSwatch(list, -1), nullptr);
    EXPECT_EQ(swatches->GetNthSwatch(static_cast<SwatchListHandle>(foreign), 0), nullptr);
    Color color{};
    EXPECT_EQ(swatches->GetSwatchColor(nullptr, &color), kBadParameter);
    EXPECT_EQ(swatches->GetSwatchColor(static_cast<SwatchHandle>(foreign), &color), kBadParameter);
    EXPECT_EQ(swatches->GetSwatchList(static_cast<DocumentHandle>(foreign), &list), kBadParameter);

    ArtSetHandle set = nullptr;
    EXPECT_EQ(artSet->CountArtSet(static_cast<ArtSetHandle>(foreign), &value), kBadParameter);
    ASSERT_EQ(artSet->NewArtSet(&set), kNoErr);
    ArtSetHandle stale = set;
    ASSERT_EQ(artSet->DisposeArtSet(&set), kNoErr);
    EXPECT_EQ(artSet->CountArtSet(stale, &value), kBadParameter);
    EXPECT_EQ(artSet->DisposeArtSet(&stale), kBadParameter);
    EXPECT_EQ(artSet->DisposeArtSet(nullptr), kBadParameter);

    UnicodeStringHandle s = nullptr;
    ASSERT_EQ(ustr->NewUnicodeString(&s), kNoErr);
    ASSERT_EQ(ustr->DisposeUnicodeString(s), kNoErr);
    EXPECT_EQ(ustr->GetLength(s, &value), kBadParameter);
    EXPECT_EQ(ustr->DisposeUnicodeString(s), kBadParameter);
    EXPECT_EQ(layer->GetLayerTitleUnicode(l, s), kBadParameter);

    MemHandle m = nullptr;
    EXPECT_EQ(memory->DisposeHandle(static_cast<MemHandle>(foreign)), kBadParameter);
    EXPECT_EQ(memory->NewHandle(-1, &m), kBadParameter);
    EXPECT_EQ(blocks->FreeBlock(foreign), kBadParameter);

    AppContext ctx = nullptr;
    EXPECT_EQ(context->PushAppContext(nullptr, &ctx), kBadParameter);
    EXPECT_EQ(context->PopAppContext(static_cast<AppContext>(foreign)), kBadParameter);
    expectCountersClear();
}

TEST_F(Handles, PathIndexesAreCheckedAgainstTheSegments) {
    ArtHandle p = newPath("p", 3);
    PathSegment segs[4] = {};
    EXPECT_EQ(path->GetPathSegments(p, 1, 3, segs), kIndexOutOfRange);
    EXPECT_EQ(path->GetPathSegments(p, -1, 1, segs), kIndexOutOfRange);
    EXPECT_EQ(path->GetPathSegments(p, 0, -1, segs), kIndexOutOfRange);
    EXPECT_EQ(path->GetPathSegments(p, 0, 1, nullptr), kBadParameter);
    EXPECT_EQ(path->GetPathSegments(p, 3, 0, segs), kNoErr);
    EXPECT_EQ(path->SetPathSegments(p, 4, 1, segs), kIndexOutOfRange);  // would leave a gap
    EXPECT_EQ(path->InsertPathSegments(p, 3, 1, segs), kIndexOutOfRange);
    EXPECT_EQ(path->InsertPathSegments(p, -2, 1, segs), kIndexOutOfRange);
    EXPECT_EQ(path->DeletePathSegments(p, 2, 2), kIndexOutOfRange);
    EXPECT_EQ(path->SetPathSegmentCount(p, -1), kIndexOutOfRange);

    // Path calls on art of another kind.
    ArtHandle g = nullptr;
    ASSERT_EQ(art->NewArt(kGroupArt, kPlaceInsideOnTop, nullptr, &g), kNoErr);
    int16_t count = 0;
    EXPECT_EQ(path->GetPathSegmentCount(g, &count), kWrongType);
    EXPECT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, p, &g), kBadParameter);  // a path holds no art
    EXPECT_EQ(art->NewArt(99, kPlaceInsideOnTop, nullptr, &g), kBadParameter);
    EXPECT_EQ(art->NewArt(kPathArt, 42, nullptr, &g), kBadParameter);
}

// Segment counts are 16-bit: a longer path (as a file may bring) is refused
// by the count query instead of answering a wrapped count.
TEST_F(Handles, PathsBeyondSixteenBitCountsAreOutOfRange) {
    Art* big = add(root(0), kPathArt, "big");
    big->segments.resize(40000);
    int16_t count = 0;
    EXPECT_EQ(path->GetPathSegmentCount(toHandle(big), &count), kIndexOutOfRange);
    big->segments.resize(32767);
    EXPECT_EQ(path->GetPathSegmentCount(toHandle(big), &count), kNoErr);
    EXPECT_EQ(count, 32767);
    PathSegment s{};
    EXPECT_EQ(path->InsertPathSegments(toHandle(big), -1, 1, &s), kIndexOutOfRange);
    EXPECT_EQ(path->SetPathSegments(toHandle(big), 32767, 1, &s), kIndexOutOfRange);
}

TEST_F(Handles, WithoutADocumentTheSuitesAnswerNoDocument) {
    ArtHandle a = newPath("a");
    auto kept = h.takeDocument();
    int16_t type = 0;
    int32_t count = 0;
    MemHandle matches = reinterpret_cast<MemHandle>(&count);
    ArtHandle out = nullptr;
    DictionaryRef d = nullptr;
    FloatPoint origin{};
    EXPECT_EQ(art->GetArtType(a, &type), kNoDocument);
    EXPECT_EQ(art->NewArt(kPathArt, kPlaceAboveAll, nullptr, &out), kNoDocument);
    EXPECT_EQ(layer->CountLayers(&count), kNoDocument);
    EXPECT_EQ(matching->GetSelectedArt(&matches, &count), kNoDocument);
    EXPECT_EQ(matches, nullptr);
    EXPECT_EQ(document->GetDocumentDictionary(&d), kNoDocument);
    EXPECT_EQ(document->GetDocumentRulerOrigin(&origin), kNoDocument);
    EXPECT_EQ(undo->UndoChanges(), kNoDocument);
    EXPECT_EQ(artFromHandle(a), nullptr);
    h.setDocument(std::move(kept));
    EXPECT_EQ(art->GetArtType(a, &type), kNoErr);

    // Handles of another document are foreign to the new one.
    h.setDocument(std::make_unique<Document>());
    EXPECT_EQ(art->GetArtType(a, &type), kBadParameter);
    expectCountersClear();
}
