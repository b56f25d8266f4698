// The kit's string classes and the length-prefixed conversion that the
// filter registration uses.
#include <sdk/kit/error.hpp>
#include <sdk/kit/file_path.hpp>
#include <sdk/kit/plugin.hpp>
#include <sdk/kit/pstr.hpp>
#include <sdk/kit/unicode_string.hpp>
#include <shell/class/class_shell.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(UnicodeStringTest, Windows1252RoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(ai::UnicodeString::FromWindows1252(all).ToWindows1252(), all);
}

TEST(UnicodeStringTest, ConversionsBetweenTheThreeForms) {
    struct Case {
        std::string cp1252;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"St\xFCtzpunkte", "Stützpunkte", u"Stützpunkte"},
        {"\x80 5", "€ 5", u"\u20AC 5"},
        {"\x8A\x9F", "ŠŸ", u"\u0160\u0178"},
        {"Gr\xF6\xDF" "e", "Größe", u"Größe"},
    };
    for (const Case& c : cases) {
        const auto from8 = ai::UnicodeString::FromWindows1252(c.cp1252);
        EXPECT_EQ(from8.Utf16(), c.utf16);
        EXPECT_EQ(from8.ToUtf8(), c.utf8);
        const auto fromUtf8 = ai::UnicodeString::FromUtf8(c.utf8);
        EXPECT_EQ(fromUtf8, from8);
        EXPECT_EQ(fromUtf8.ToWindows1252(), c.cp1252);
    }
}

TEST(UnicodeStringTest, WhatTheCodePageLacksAndBrokenUtf8) {
    EXPECT_EQ(ai::UnicodeString::FromUtf8("Ωx").ToWindows1252(), "?x");
    EXPECT_EQ(ai::UnicodeString::FromUtf8("a😀b").ToWindows1252(), "a?b");  // one character, one '?'
    EXPECT_EQ(ai::UnicodeString::FromUtf8("a😀b").ToUtf8(), "a😀b");
    EXPECT_EQ(ai::UnicodeString::FromUtf8("a\xC3").Utf16(), u"a\uFFFD");          // cut sequence
    EXPECT_EQ(ai::UnicodeString::FromUtf8("\xC0\xAFx").Utf16(), u"\uFFFDx");      // overlong
    EXPECT_EQ(ai::UnicodeString::FromUtf8("\xED\xA0\x80").Utf16(), u"\uFFFD");    // a surrogate
    EXPECT_EQ(ai::UnicodeString(std::u16string(1, char16_t(0xD800))).ToUtf8(), "\xEF\xBF\xBD");
    EXPECT_EQ(ai::UnicodeString(static_cast<const char*>(nullptr)).length(), 0u);
}

TEST(UnicodeStringTest, BoundedCopyIsAlwaysTerminated) {
    const ai::UnicodeString text("abcdef");
    char buffer[4];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(text.CopyToWindows1252(buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(text.CopyToWindows1252(buffer, 0), 0u);
}

TEST(PStrTest, AssignCutsToTheBuffer) {
    unsigned char buffer[5];
    ai::PStr p(buffer, sizeof buffer);
    EXPECT_EQ(p.Assign(std::string_view("abcdefgh")), 4u);
    EXPECT_EQ(p.view(), "abcd");

    unsigned char big[300];
    ai::PStr q(big, sizeof big);
    EXPECT_EQ(q.Assign(std::string(300, 'z')), 255u);
    EXPECT_EQ(big[0], 255);
    EXPECT_EQ(q.ToUnicode().length(), 255u);

    ai::PStr none(nullptr, 10);
    EXPECT_EQ(none.Assign(std::string_view("a")), 0u);
    EXPECT_EQ(none.length(), 0u);
}

TEST(LengthPrefixedTest, ConvertsInPlaceWithinTheBuffer) {
    struct Case {
        std::string text;  // bytes placed in the buffer (not terminated when it fills it)
        int32_t n;
        std::string expected;  // the stored characters
    };
    const Case cases[] = {
        {"Thematic Maps", 65, "Thematic Maps"},
        {"", 65, ""},
        {"St\xFCtzpunkte", 65, "St\xFCtzpunkte"},
        {std::string(64, 'a'), 65, std::string(64, 'a')},  // the longest a 65-byte buffer holds
        {std::string(65, 'b'), 65, std::string(64, 'b')},  // no terminator: the last character goes
        {"abc", 3, "ab"},
        {"abc", 1, ""},
    };
    for (const Case& c : cases) {
        std::string buffer(static_cast<std::size_t>(c.n) + 8, '#');
        std::memcpy(buffer.data(), c.text.data(), std::min(c.text.size(), static_cast<std::size_t>(c.n)));
        if (c.text.size() < static_cast<std::size_t>(c.n)) buffer[c.text.size()] = '\0';
        ToLengthPrefixedBounded(buffer.data(), c.n);
        EXPECT_EQ(static_cast<unsigned char>(buffer[0]), c.expected.size()) << c.text;
        EXPECT_EQ(buffer.substr(1, c.expected.size()), c.expected);
        EXPECT_EQ(buffer.substr(static_cast<std::size_t>(c.n)), std::string(8, '#'));  // nothing past n
    }
    ToLengthPrefixedBounded(nullptr, 65);
    char untouched[2] = {'x', 'y'};
    ToLengthPrefixedBounded(untouched, 0);
    EXPECT_EQ(untouched[0], 'x');
}

TEST(FilePathTest, Components) {
    const auto path = ai::FilePath::FromUtf8("/data/Karten/Höhe.vro");
    EXPECT_EQ(path.GetFileName().ToUtf8(), "Höhe.vro");
    EXPECT_EQ(path.GetFileNameNoExt().ToUtf8(), "Höhe");
    EXPECT_EQ(path.GetFileExtension().ToUtf8(), "vro");
    EXPECT_EQ(path.GetParent().Utf8(), "/data/Karten");
    EXPECT_EQ(ai::FilePath::FromUtf8("/x").GetParent().Utf8(), "/");
    EXPECT_EQ(ai::FilePath::FromUtf8(".profile").GetFileExtension().length(), 0u);
    auto joined = ai::FilePath::FromUtf8("/data");
    joined.AddComponent(ai::UnicodeString("names.txt"));
    EXPECT_EQ(joined.Utf8(), "/data/names.txt");
    EXPECT_EQ(ai::FilePath(ai::UnicodeString::FromUtf8("/a/b")).GetFullPath().ToUtf8(), "/a/b");
}

TEST(ErrorTextTest, FourCharacterCodesAndNumbers) {
    EXPECT_EQ(kit::ErrorCodeText(kSelectionInvalid), "'!sel'");
    EXPECT_EQ(kit::ErrorCodeText(-108), "-108");
    EXPECT_EQ(kit::ErrorCodeText(1), "1");
    EXPECT_EQ(ai::Error(kCancelled).Code(), kCancelled);
}

}  // namespace
