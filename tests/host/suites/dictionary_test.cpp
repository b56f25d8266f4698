// Dictionaries: typed entries, interned keys, counted references.
#include "suite_fixture.hpp"

#include <cstdio>
#include <cstring>

using namespace host;
using suites_test::SuiteTest;

using Dictionaries = SuiteTest;

TEST_F(Dictionaries, TypedEntriesAnswerTheirKindOnly) {
    DictionaryRef d = nullptr;
    ASSERT_EQ(document->GetDocumentDictionary(&d), kNoErr);
    DictKey count = dict->Key("ActuellMessages");
    DictKey title = dict->Key("PlugInMessage00");
    DictKey radius = dict->Key("Radius Range");
    DictKey flag = dict->Key("winkel_ja");
    EXPECT_EQ(dict->Key("ActuellMessages"), count);  // interned
    EXPECT_STREQ(dict->GetKeyString(title), "PlugInMessage00");

    EXPECT_EQ(dict->IsKnown(d, count), 0);
    int32_t n = -1;
    EXPECT_EQ(dict->GetIntegerEntry(d, count, &n), kNotFound);
    EXPECT_EQ(n, -1);  // absent: the caller's default stays
    ASSERT_EQ(dict->SetIntegerEntry(d, count, 0), kNoErr);
    ASSERT_EQ(dict->SetStringEntry(d, title, "Wendrik"), kNoErr);
    ASSERT_EQ(dict->SetRealEntry(d, radius, 20.5f), kNoErr);
    ASSERT_EQ(dict->SetBooleanEntry(d, flag, 7), kNoErr);

    EXPECT_EQ(dict->IsKnown(d, count), 1);
    ASSERT_EQ(dict->GetIntegerEntry(d, count, &n), kNoErr);
    EXPECT_EQ(n, 0);
    float r = 0;
    ASSERT_EQ(dict->GetRealEntry(d, radius, &r), kNoErr);
    EXPECT_EQ(r, 20.5f);
    int32_t b = 0;
    ASSERT_EQ(dict->GetBooleanEntry(d, flag, &b), kNoErr);
    EXPECT_EQ(b, 1);
    int16_t type = 0;
    ASSERT_EQ(dict->GetEntryType(d, title, &type), kNoErr);
    EXPECT_EQ(type, kStringEntry);
    EXPECT_EQ(dict->GetEntryType(d, dict->Key("absent"), &type), kNotFound);
    EXPECT_EQ(type, kNoEntry);

    // Another type under the key answers kWrongType; setting replaces the type.
    EXPECT_EQ(dict->GetRealEntry(d, count, &r), kWrongType);
    EXPECT_EQ(dict->GetIntegerEntry(d, flag, &n), kWrongType);
    ASSERT_EQ(dict->SetRealEntry(d, count, 1.5f), kNoErr);
    EXPECT_EQ(dict->GetIntegerEntry(d, count, &n), kWrongType);

    // The entries are the document's, in the model's encoding.
    const DictEntry* stored = doc().dictionary->find("PlugInMessage00");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->string, "Wendrik");

    int32_t entries = 0;
    ASSERT_EQ(dict->CountEntries(d, &entries), kNoErr);
    EXPECT_EQ(entries, 4);
    ASSERT_EQ(dict->DeleteEntry(d, radius), kNoErr);
    EXPECT_EQ(dict->DeleteEntry(d, radius), kNotFound);
    EXPECT_EQ(dict->Release(d), kNoErr);
    EXPECT_EQ(h.counters().dictionaryRefs, 0);
}

// A string read from an entry stays put while other entries are added (the
// message log adds many keys behind the one it has just read).
TEST_F(Dictionaries, StringPointersSurviveLaterInsertions) {
    DictionaryRef d = nullptr;
    ASSERT_EQ(document->GetDocumentDictionary(&d), kNoErr);
    ASSERT_EQ(dict->SetStringEntry(d, dict->Key("first"), "short"), kNoErr);
    const char* value = nullptr;
    ASSERT_EQ(dict->GetStringEntry(d, dict->Key("first"), &value), kNoErr);
    for (int i = 0; i < 200; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "PlugInMessage1%d", i);
        ASSERT_EQ(dict->SetStringEntry(d, dict->Key(key), "line"), kNoErr);
    }
    EXPECT_STREQ(value, "short");
    EXPECT_EQ(dict->Release(d), kNoErr);
}

TEST_F(Dictionaries, ReferencesAreCountedAndDeadAfterTheLastRelease) {
    DictionaryRef d1 = nullptr, d2 = nullptr;
    ASSERT_EQ(document->GetDocumentDictionary(&d1), kNoErr);
    ASSERT_EQ(document->GetDocumentDictionary(&d2), kNoErr);
    ASSERT_EQ(dict->AddRef(d1), kNoErr);
    EXPECT_EQ(h.counters().dictionaryRefs, 3);
    EXPECT_EQ(dict->Release(d1), kNoErr);
    EXPECT_EQ(dict->Release(d2), kNoErr);
    EXPECT_EQ(dict->Release(d1), kNoErr);
    EXPECT_EQ(h.counters().dictionaryRefs, 0);

    DictKey k = dict->Key("k");
    int32_t n = 0;
    EXPECT_EQ(dict->Release(d1), kBadParameter);
    EXPECT_EQ(dict->AddRef(d1), kBadParameter);
    EXPECT_EQ(dict->SetIntegerEntry(d1, k, 1), kBadParameter);
    EXPECT_EQ(dict->GetIntegerEntry(d1, k, &n), kBadParameter);
    EXPECT_EQ(dict->IsKnown(d1, k), 0);
    int local = 0;
    EXPECT_EQ(dict->SetIntegerEntry(reinterpret_cast<DictionaryRef>(&local), k, 1), kBadParameter);
    EXPECT_EQ(dict->Release(nullptr), kBadParameter);
    EXPECT_EQ(h.counters().dictionaryRefs, 0);

    // Keys are checked too.
    ASSERT_EQ(document->GetDocumentDictionary(&d1), kNoErr);
    EXPECT_EQ(dict->SetIntegerEntry(d1, nullptr, 1), kBadParameter);
    EXPECT_EQ(dict->SetIntegerEntry(d1, reinterpret_cast<DictKey>(&local), 1), kBadParameter);
    EXPECT_EQ(dict->GetKeyString(reinterpret_cast<DictKey>(&local)), nullptr);
    EXPECT_EQ(dict->Key(nullptr), nullptr);
    EXPECT_EQ(dict->SetStringEntry(d1, k, nullptr), kBadParameter);
    EXPECT_EQ(dict->Release(d1), kNoErr);
}

// Art dictionaries, and references that the host hands out itself (as the
// live-effect runtime does), count the same way and outlive disposed art.
TEST_F(Dictionaries, ArtAndHostMadeReferences) {
    ArtHandle a = newPath("a");
    int32_t has = 1;
    ASSERT_EQ(art->HasDictionary(a, &has), kNoErr);
    EXPECT_EQ(has, 0);
    DictionaryRef d = nullptr;
    ASSERT_EQ(art->GetArtDictionary(a, &d), kNoErr);
    ASSERT_EQ(dict->SetIntegerEntry(d, dict->Key("n"), 3), kNoErr);
    ASSERT_EQ(art->HasDictionary(a, &has), kNoErr);
    EXPECT_EQ(has, 1);
    ASSERT_EQ(art->DisposeArt(a), kNoErr);
    int32_t n = 0;
    EXPECT_EQ(dict->GetIntegerEntry(d, dict->Key("n"), &n), kNoErr);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(dict->Release(d), kNoErr);

    auto parameters = std::make_shared<Dictionary>();
    DictionaryRef p = retainDictionary(parameters);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(h.counters().dictionaryRefs, 1);
    ASSERT_EQ(dict->SetRealEntry(p, dict->Key("distanz"), 2.5f), kNoErr);
    EXPECT_EQ(dictionaryFromRef(p), parameters);
    EXPECT_EQ(parameters->find("distanz")->real, 2.5f);
    EXPECT_EQ(releaseDictionary(p), kNoErr);
    EXPECT_EQ(dictionaryFromRef(p), nullptr);
    EXPECT_EQ(releaseDictionary(p), kBadParameter);
    EXPECT_EQ(retainDictionary(nullptr), nullptr);
    expectCountersClear();
}
