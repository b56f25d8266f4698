// Windows-1252 at the module boundary, UTF-8 in the model.
#include "suite_fixture.hpp"

#include <host/model/text_encoding.hpp>

#include <cstring>

using namespace host;
using suites_test::SuiteTest;

TEST(TextEncoding, EveryEightBitStringSurvivesTheRoundTrip) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    const std::string utf8 = windows1252ToUtf8(all);
    EXPECT_EQ(utf8ToWindows1252(utf8), all);
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(utf8)), utf8);
}

TEST(TextEncoding, KnownCharactersAndReplacements) {
    const struct {
        std::string cp1252;
        std::string utf8;
    } cases[] = {
        {"Stra\xDF" "e", "Stra\xC3\x9F" "e"},
        {"\x80 \x84" "ab\x93", "\xE2\x82\xAC \xE2\x80\x9E" "ab\xE2\x80\x9C"},
        {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(windows1252ToUtf8(tc.cp1252), tc.utf8);
        EXPECT_EQ(utf8ToWindows1252(tc.utf8), tc.cp1252);
    }
    // Characters that Windows-1252 cannot hold, and broken UTF-8, become '?'.
    EXPECT_EQ(utf8ToWindows1252("\xCE\xA9\xF0\x9F\x97\xBA"), "??");   // Ω and a four-byte character
    EXPECT_EQ(utf8ToWindows1252("a\xC3"), "a?");                        // cut short
    EXPECT_EQ(utf8ToWindows1252("\xC0\xAF"), "??");                     // overlong
    EXPECT_EQ(utf8ToWindows1252("\xED\xA0\x80"), "???");                // a surrogate
    EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x97\xBA"), (std::u16string{0xD83D, 0xDDFA}));
    EXPECT_EQ(utf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");  // unpaired surrogate
}

using ArtNames = SuiteTest;

// Names cross the suites as 8-bit text and are kept as UTF-8; a short buffer
// gets at most size - 1 bytes and always a terminator.
TEST_F(ArtNames, NamesAndTitlesAreEightBitOutsideAndUtf8Inside) {
    ArtHandle a = newPath("Gew\xE4sser \x80");
    EXPECT_EQ(artFromHandle(a)->name, "Gew\xC3\xA4sser \xE2\x82\xAC");
    EXPECT_EQ(nameOf(a), "Gew\xE4sser \x80");

    char small[5];
    std::memset(small, 'x', sizeof small);
    int32_t isDefault = -1;
    ASSERT_EQ(art->GetArtName(a, small, sizeof small, &isDefault), kNoErr);
    EXPECT_STREQ(small, "Gew\xE4");
    EXPECT_EQ(isDefault, 0);
    EXPECT_EQ(art->GetArtName(a, small, 0, nullptr), kBadParameter);
    char one[1] = {'x'};
    ASSERT_EQ(art->GetArtName(a, one, 1, nullptr), kNoErr);
    EXPECT_EQ(one[0], '\0');

    artFromHandle(a)->name = "\xCE\xA9-Linie";  // from a file: not in Windows-1252
    EXPECT_EQ(nameOf(a), "?-Linie");
    artFromHandle(a)->name.clear();
    ASSERT_EQ(art->GetArtName(a, small, sizeof small, &isDefault), kNoErr);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(isDefault, 1);

    LayerHandle l = nullptr;
    ASSERT_EQ(layer->GetFirstLayer(&l), kNoErr);
    ASSERT_EQ(layer->SetLayerTitle(l, "Fl\xE4" "chen"), kNoErr);
    EXPECT_EQ(doc().layers.front()->title, "Fl\xC3\xA4" "chen");
    LayerHandle found = nullptr;
    ASSERT_EQ(layer->GetLayerByTitle(&found, "Fl\xE4" "chen"), kNoErr);
    EXPECT_EQ(found, l);
    char title[8];
    ASSERT_EQ(layer->GetLayerTitle(l, title, sizeof title), kNoErr);
    EXPECT_STREQ(title, "Fl\xE4" "chen");
}
