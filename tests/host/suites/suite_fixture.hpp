// A host with every document suite acquired through the basic services, as a
// module's suite table acquires them, and released again at the end.
#pragma once

#include <host/model/document.hpp>
#include <host/suites/handles.hpp>
#include <host/runtime/host.hpp>

#include <sdk/sdk.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace suites_test {

class SuiteTest : public ::testing::Test {
protected:
    host::Host h;
    std::vector<std::pair<std::string, int32_t>> held_;  // before the suites, which fill it
    const BasicServices* basic = h.basicServices();
    const ArtSuite* art = acquire<ArtSuite>(kArtSuite, 14);
    const ArtSetSuite* artSet = acquire<ArtSetSuite>(kArtSetSuite, 6);
    const MatchingArtSuite* matching = acquire<MatchingArtSuite>(kMatchingArtSuite, 5);
    const PathSuite* path = acquire<PathSuite>(kPathSuite, 8);
    const PathStyleSuite* pathStyle = acquire<PathStyleSuite>(kPathStyleSuite, 10);
    const LayerSuite* layer = acquire<LayerSuite>(kLayerSuite, 11);
    const DocumentSuite* document = acquire<DocumentSuite>(kDocumentSuite, 11);
    const DictionarySuite* dict = acquire<DictionarySuite>(kDictionarySuite, 6);
    const MdMemorySuite* memory = acquire<MdMemorySuite>(kMdMemorySuite, 1);
    const BlocksSuite* blocks = acquire<BlocksSuite>(kBlocksSuite, 2);
    const UserSuite* user = acquire<UserSuite>(kUserSuite, 6);
    const SwatchListSuite* swatches = acquire<SwatchListSuite>(kSwatchListSuite, 5);
    const TextFrameSuite* textFrame = acquire<TextFrameSuite>(kTextFrameSuite, 1);
    const TextRangeSuite* textRange = acquire<TextRangeSuite>(kTextRangeSuite, 1);
    const UndoSuite* undo = acquire<UndoSuite>(kUndoSuite, 4);
    const ContextSuite* context = acquire<ContextSuite>(kContextSuite, 4);
    const PreferenceSuite* prefs = acquire<PreferenceSuite>(kPreferenceSuite, 4);
    const BlendStyleSuite* blend = acquire<BlendStyleSuite>(kBlendStyleSuite, 3);
    const UnicodeStringSuite* ustr = acquire<UnicodeStringSuite>(kUnicodeStringSuite, 6);
    const FilePathSuite* filePath = acquire<FilePathSuite>(kFilePathSuite, 2);

    void TearDown() override {
        for (const auto& [name, version] : held_) EXPECT_EQ(basic->ReleaseSuite(name.c_str(), version), kNoErr);
        EXPECT_EQ(h.counters().suiteAcquisitions, 0);
    }

    host::Document& doc() { return *h.document(); }

    // Art made on the host side, appended below its parent's other children.
    host::Art* add(host::Art* parent, int16_t type, const std::string& name) {
        host::Art* a = doc().appendChild(parent, type);
        a->name = name;
        return a;
    }
    host::Art* root(size_t layerIndex) { return doc().layers[layerIndex]->root.get(); }

    // A path with n segments along the x axis.
    ArtHandle newPath(const std::string& name, int n = 3) {
        ArtHandle a = nullptr;
        EXPECT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, nullptr, &a), kNoErr);
        for (int i = 0; i < n; ++i) {
            PathSegment s{{float(i), 0}, {float(i), 0}, {float(i), 0}, 1};
            EXPECT_EQ(path->SetPathSegments(a, static_cast<int16_t>(i), 1, &s), kNoErr);
        }
        EXPECT_EQ(art->SetArtName(a, name.c_str()), kNoErr);
        return a;
    }

    std::string nameOf(ArtHandle a) {
        char buffer[256] = {};
        EXPECT_EQ(art->GetArtName(a, buffer, sizeof buffer, nullptr), kNoErr);
        return buffer;
    }

    // The names of the art in a match handle, which is disposed.
    std::vector<std::string> namesIn(MemHandle matches, int32_t count) {
        void* p = nullptr;
        EXPECT_EQ(memory->GetPointer(matches, &p), kNoErr);
        std::vector<std::string> names;
        for (int32_t i = 0; i < count; ++i) names.push_back(nameOf(static_cast<ArtHandle*>(p)[i]));
        EXPECT_EQ(memory->DisposeHandle(matches), kNoErr);
        return names;
    }

    std::vector<std::string> namesIn(ArtSetHandle set) {
        int32_t count = -1;
        EXPECT_EQ(artSet->CountArtSet(set, &count), kNoErr);
        std::vector<std::string> names;
        for (int32_t i = 0; i < count; ++i) {
            ArtHandle a = nullptr;
            EXPECT_EQ(artSet->IndexArtSet(set, i, &a), kNoErr);
            names.push_back(nameOf(a));
        }
        return names;
    }

    void expectCountersClear() {
        const host::Counters& c = h.counters();
        EXPECT_EQ(c.liveHandles, 0);
        EXPECT_EQ(c.liveBlocks, 0);
        EXPECT_EQ(c.liveArtSets, 0);
        EXPECT_EQ(c.dictionaryRefs, 0);
        EXPECT_EQ(c.textRanges, 0);
        EXPECT_EQ(c.unicodeStrings, 0);
        EXPECT_EQ(c.filePaths, 0);
    }

private:
    template <class Suite>
    const Suite* acquire(const char* name, int32_t version) {
        const void* s = nullptr;
        EXPECT_EQ(h.basicServices()->AcquireSuite(name, version, &s), kNoErr) << name << " " << version;
        held_.emplace_back(name, version);
        return static_cast<const Suite*>(s);
    }
};

// Match specs for art of a type: any such art, or only selected art.
inline ArtMatchSpec any(int16_t type) { return {type, 0, 0, 0}; }
inline ArtMatchSpec selected(int16_t type) { return {type, 0, kArtSelected, kArtSelected}; }

}  // namespace suites_test
