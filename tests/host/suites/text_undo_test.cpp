// Point text and text ranges, swatches, undo, and a whole module-like run
// that leaves every counter at zero.
#include "suite_fixture.hpp"

#include <cstring>

using namespace host;
using suites_test::SuiteTest;

using TextAndUndo = SuiteTest;

TEST_F(TextAndUndo, PointTextTakesEightBitTextThroughItsRange) {
    ArtHandle frame = nullptr;
    ASSERT_EQ(textFrame->NewPointText(kPlaceInsideOnTop, nullptr, kHorizontalText, {100, 200}, &frame), kNoErr);
    int16_t type = 0;
    ASSERT_EQ(art->GetArtType(frame, &type), kNoErr);
    EXPECT_EQ(type, kTextFrameArt);
    TextRangeHandle range = nullptr;
    ASSERT_EQ(textFrame->GetTextRange(frame, &range), kNoErr);
    EXPECT_EQ(h.counters().textRanges, 1);
    ASSERT_EQ(textRange->InsertAfter(range, "12,5 km\xB2"), kNoErr);
    const uint16_t more[] = {u' ', 0x2248, 0};  // " ≈"
    ASSERT_EQ(textRange->InsertAfterUTF16(range, more, -1), kNoErr);
    EXPECT_EQ(artFromHandle(frame)->text->contents, "12,5 km\xC2\xB2 \xE2\x89\x88");
    char text[64];
    ASSERT_EQ(textRange->GetContents(range, text, sizeof text), kNoErr);
    EXPECT_STREQ(text, "12,5 km\xB2 ?");
    ASSERT_EQ(textFrame->GetTextContents(frame, text, 5), kNoErr);
    EXPECT_STREQ(text, "12,5");
    FloatPoint anchor{};
    ASSERT_EQ(textFrame->GetTextAnchor(frame, &anchor), kNoErr);
    EXPECT_EQ(anchor.x, 100.0f);
    EXPECT_EQ(anchor.y, 200.0f);
    ASSERT_EQ(textRange->Release(range), kNoErr);
    EXPECT_EQ(textRange->Release(range), kBadParameter);
    EXPECT_EQ(textRange->InsertAfter(range, "x"), kBadParameter);
    EXPECT_EQ(h.counters().textRanges, 0);

    // A range whose frame went away is refused; text calls on other art are the wrong type.
    ASSERT_EQ(textFrame->GetTextRange(frame, &range), kNoErr);
    ASSERT_EQ(art->DisposeArt(frame), kNoErr);
    EXPECT_EQ(textRange->InsertAfter(range, "x"), kBadParameter);
    ASSERT_EQ(textRange->Release(range), kNoErr);
    ArtHandle p = newPath("p");
    EXPECT_EQ(textFrame->GetTextRange(p, &range), kWrongType);
    EXPECT_EQ(textFrame->NewPointText(kPlaceInsideOnTop, nullptr, 7, {0, 0}, &frame), kBadParameter);
    expectCountersClear();
}

TEST_F(TextAndUndo, ANewDocumentHasTheUsualSwatches) {
    SwatchListHandle list = nullptr;
    DocumentHandle current = nullptr;
    ASSERT_EQ(document->GetDocument(&current), kNoErr);
    ASSERT_EQ(swatches->GetSwatchList(current, &list), kNoErr);
    int32_t count = 0;
    ASSERT_EQ(swatches->CountSwatches(list, &count), kNoErr);
    EXPECT_GE(count, 12);
    const char* expected[] = {"[None]", "[Registration]", "White", "Black"};
    for (int i = 0; i < 4; ++i) {
        char name[64];
        ASSERT_EQ(swatches->GetSwatchName(swatches->GetNthSwatch(list, i), name, sizeof name), kNoErr);
        EXPECT_STREQ(name, expected[i]);
    }
    Color c{};
    ASSERT_EQ(swatches->GetSwatchColor(swatches->GetSwatchByName(list, "Black"), &c), kNoErr);
    EXPECT_EQ(c.kind, kProcessColor);
    EXPECT_EQ(c.cmyk.black, 1.0f);
    for (int32_t i = 4; i < count; ++i) {
        ASSERT_EQ(swatches->GetSwatchColor(swatches->GetNthSwatch(list, i), &c), kNoErr);
        EXPECT_EQ(c.kind, kProcessColor) << i;
    }
    EXPECT_EQ(swatches->GetNthSwatch(list, count), nullptr);

    // A handle names its swatch, also after an insertion before it.
    SwatchHandle black = swatches->GetNthSwatch(list, 3);
    Color red{};
    red.kind = kProcessColor;
    red.cmyk = {0, 1, 1, 0};
    SwatchHandle made = nullptr;
    ASSERT_EQ(swatches->InsertNthSwatch(list, 0, "Rot", &red, &made), kNoErr);
    EXPECT_EQ(swatches->GetNthSwatch(list, 0), made);
    EXPECT_EQ(swatches->GetNthSwatch(list, 4), black);
    EXPECT_EQ(swatches->InsertNthSwatch(list, count + 5, "x", &red, &made), kIndexOutOfRange);
}

// A tool's drag: the press takes the snapshot, every drag event first undoes
// what the earlier events did. The document dictionary is not artwork.
TEST_F(TextAndUndo, UndoRestoresTheSnapshotAsOftenAsAsked) {
    ArtHandle p = newPath("p", 2);
    LayerHandle l = nullptr;
    ASSERT_EQ(layer->GetCurrentLayer(&l), kNoErr);
    h.beginUndoableAction();

    for (int drag = 1; drag <= 3; ++drag) {
        ASSERT_EQ(undo->UndoChanges(), kNoErr);
        // Find the path again (its old handle is dead after an undo).
        ArtHandle rootGroup = nullptr, path0 = nullptr;
        ASSERT_EQ(art->GetFirstArtOfLayer(l, &rootGroup), kNoErr);
        ASSERT_EQ(art->GetArtFirstChild(rootGroup, &path0), kNoErr);
        ASSERT_EQ(nameOf(path0), "p");
        PathSegment s{};
        ASSERT_EQ(path->GetPathSegments(path0, 1, 1, &s), kNoErr);
        EXPECT_EQ(s.anchor.x, 1.0f) << "drag " << drag;  // as at the press
        s.anchor.x += 10.0f * drag;
        ASSERT_EQ(path->SetPathSegments(path0, 1, 1, &s), kNoErr);
        ArtHandle added = nullptr;
        ASSERT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, nullptr, &added), kNoErr);
        LayerHandle marker = nullptr;
        ASSERT_EQ(layer->InsertLayer(nullptr, kPlaceAboveAll, &marker), kNoErr);
        ASSERT_EQ(layer->SetCurrentLayer(marker), kNoErr);

        DictionaryRef d = nullptr;
        ASSERT_EQ(document->GetDocumentDictionary(&d), kNoErr);
        ASSERT_EQ(dict->SetIntegerEntry(d, dict->Key("ActuellMessages"), drag), kNoErr);
        ASSERT_EQ(dict->Release(d), kNoErr);
    }
    EXPECT_EQ(art->ValidArt(p), kBadParameter);
    ASSERT_EQ(undo->UndoChanges(), kNoErr);
    LayerHandle current = nullptr;
    ASSERT_EQ(layer->GetCurrentLayer(&current), kNoErr);
    EXPECT_EQ(current, l);
    int32_t layers = 0;
    ASSERT_EQ(layer->CountLayers(&layers), kNoErr);
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(layerFromHandle(l), doc().layers.front().get());  // the layer kept its handle
    ASSERT_EQ(doc().layers.front()->root->children.size(), 1u);
    EXPECT_EQ(doc().layers.front()->root->children.front()->segments[1].anchor.x, 1.0f);
    EXPECT_EQ(doc().dictionary->find("ActuellMessages")->integer, 3);

    // After ForgetUndo there is nothing to go back to.
    ArtHandle kept = newPath("kept");
    ASSERT_EQ(undo->ForgetUndo(), kNoErr);
    ASSERT_EQ(undo->UndoChanges(), kNoErr);
    EXPECT_EQ(art->ValidArt(kept), kNoErr);
    ASSERT_EQ(undo->SetUndoText("Undo Special Move", "Redo Special Move"), kNoErr);
    EXPECT_EQ(h.undoText(), "Undo Special Move");
}

// What a filter run does, start to finish: every record it takes is given
// back, so the counters end at zero.
TEST_F(TextAndUndo, AFilterRunLeavesNothingBehind) {
    ArtHandle a = newPath("a", 4), b = newPath("b", 5);
    ASSERT_EQ(art->SetArtUserAttr(a, kArtSelected, kArtSelected), kNoErr);
    ASSERT_EQ(art->SetArtUserAttr(b, kArtSelected, kArtSelected), kNoErr);

    ArtMatchSpec specs[] = {{kPathArt, 0, kArtSelected, kArtSelected},
                            {kForeignPathArt, 0, kArtSelected, kArtSelected}};
    MemHandle matches = nullptr;
    int32_t count = 0;
    ASSERT_EQ(matching->GetMatchingArt(specs, 2, &matches, &count), kNoErr);
    ArtHandle* arts = nullptr;
    ASSERT_EQ(memory->GetPointer(matches, reinterpret_cast<void**>(&arts)), kNoErr);
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        int16_t n = 0;
        ASSERT_EQ(path->GetPathSegmentCount(arts[i], &n), kNoErr);
        total += n;
    }
    EXPECT_EQ(total, 9);

    ArtSetHandle set = nullptr;
    ASSERT_EQ(artSet->NewArtSet(&set), kNoErr);
    ASSERT_EQ(artSet->MatchingArtSet(specs, 1, set), kNoErr);

    LayerHandle labels = nullptr;
    ASSERT_EQ(layer->InsertLayer(nullptr, kPlaceAboveAll, &labels), kNoErr);
    ASSERT_EQ(layer->SetLayerTitle(labels, "calculated areas"), kNoErr);
    ArtHandle label = nullptr;
    ASSERT_EQ(textFrame->NewPointText(kPlaceAboveAll, nullptr, kHorizontalText, {1, 1}, &label), kNoErr);
    TextRangeHandle range = nullptr;
    ASSERT_EQ(textFrame->GetTextRange(label, &range), kNoErr);
    ASSERT_EQ(textRange->InsertAfter(range, "3.14"), kNoErr);

    UnicodeStringHandle title = nullptr;
    ASSERT_EQ(ustr->NewUnicodeString(&title), kNoErr);
    ASSERT_EQ(layer->GetLayerTitleUnicode(labels, title), kNoErr);

    DictionaryRef log = nullptr;
    ASSERT_EQ(document->GetDocumentDictionary(&log), kNoErr);
    ASSERT_EQ(dict->SetIntegerEntry(log, dict->Key("ActuellMessages"), 0), kNoErr);
    ASSERT_EQ(dict->SetStringEntry(log, dict->Key("PlugInMessage00"), "Wendrik"), kNoErr);

    ASSERT_EQ(textRange->Release(range), kNoErr);
    ASSERT_EQ(ustr->DisposeUnicodeString(title), kNoErr);
    ASSERT_EQ(dict->Release(log), kNoErr);
    ASSERT_EQ(artSet->DisposeArtSet(&set), kNoErr);
    ASSERT_EQ(memory->DisposeHandle(matches), kNoErr);
    expectCountersClear();
}
