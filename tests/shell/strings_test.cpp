// Length-prefixed strings, code texts, bounded C strings and PostScript
// literals. Destinations sit inside a guarded buffer so that a write past
// the given size shows.
#include "fake_host.hpp"

#include <shell/strings.hpp>
#include <shell/suites.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

using namespace shell;

namespace {

// A destination of n bytes followed by guard bytes.
template <std::size_t N>
struct Guarded {
    std::array<char, N + 8> bytes;
    Guarded() { bytes.fill('#'); }
    char* data() { return bytes.data(); }
    unsigned char* udata() { return reinterpret_cast<unsigned char*>(bytes.data()); }
    bool guardIntact() const {
        for (std::size_t i = N; i < bytes.size(); ++i)
            if (bytes[i] != '#') return false;
        return true;
    }
};

std::string LengthPrefixed(const unsigned char* text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The user suite of the fake host in sUser for the conversions that go through it.
class WithUserSuite : public ::testing::Test {
protected:
    void SetUp() override {
        const void* suite = nullptr;
        ASSERT_EQ(host.basic()->AcquireSuite(kUserSuite, 6, &suite), kNoErr);
        sUser = static_cast<const UserSuite*>(suite);
    }
    void TearDown() override { sUser = nullptr; }
    fake::FakeHost host;
};

TEST(LengthPrefixed, ConvertsInPlaceUpTo255Characters) {
    for (std::size_t length : {0u, 1u, 64u, 255u}) {
        std::string text(length, 'x');
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        unsigned char* result = ToLengthPrefixed(buffer.data(), buffer.size());
        ASSERT_EQ(result, reinterpret_cast<unsigned char*>(buffer.data())) << length;
        EXPECT_EQ(result[0], length);
        EXPECT_EQ(LengthPrefixed(result), text);
        EXPECT_STREQ(ToZeroTerminated(result, buffer.size()), text.c_str());
    }
}

TEST(LengthPrefixed, RefusesLongOrUnterminatedText) {
    std::vector<char> longText(257, 'y');
    longText[256] = '\0';
    const std::vector<char> before = longText;
    EXPECT_EQ(ToLengthPrefixed(longText.data(), longText.size()), nullptr);
    EXPECT_EQ(longText, before);

    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(ToLengthPrefixed(unterminated, sizeof unterminated), nullptr);
    EXPECT_EQ(std::memcmp(unterminated, "abcd", 4), 0);
}

TEST(LengthPrefixed, ZeroTerminatedCutsALengthByteThatClaimsTooMuch) {
    Guarded<4> buffer;
    buffer.udata()[0] = 200;
    std::memcpy(buffer.data() + 1, "abc", 3);
    EXPECT_STREQ(ToZeroTerminated(buffer.udata(), 4), "abc");
    EXPECT_TRUE(buffer.guardIntact());
}

TEST_F(WithUserSuite, TextToNumberDropsTheFractionAndKeeps16Bits) {
    struct Case {
        const char* text;
        int32_t value;
    };
    for (const Case& c : {Case{"-108", -108}, Case{"271", 271}, Case{"2.9", 2}, Case{"-2.9", -2}, Case{"0", 0},
                          Case{"32767", 32767}, Case{"70000", 4464}, Case{"-40000", 25536}, Case{"65536", 0}}) {
        char buffer[32] = {};
        std::strcpy(buffer, c.text);
        int32_t value = 12345;
        ASSERT_TRUE(TextToNumber(buffer, sizeof buffer, &value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(static_cast<unsigned char>(buffer[0]), std::strlen(c.text)) << "left length-prefixed";
    }
}

TEST_F(WithUserSuite, TextToNumberRejectsWhatIsNoNumber) {
    char buffer[16] = "abc";
    int32_t value = 7;
    EXPECT_FALSE(TextToNumber(buffer, sizeof buffer, &value));
    EXPECT_EQ(value, 7);
    sUser = nullptr;
    char other[16] = "12";
    EXPECT_FALSE(TextToNumber(other, sizeof other, &value));
    EXPECT_EQ(value, 7);
}

TEST_F(WithUserSuite, NumberToTextFitsTheDestination) {
    Guarded<20> out;
    EXPECT_STREQ(NumberToText(-108, out.data(), 20), "-108");
    EXPECT_STREQ(NumberToText(271, out.data(), 20), "271");
    EXPECT_STREQ(NumberToText(-32768, out.data(), 4), "-32");
    EXPECT_TRUE(out.guardIntact());
    sUser = nullptr;  // falls back to plain decimal text
    EXPECT_STREQ(NumberToText(-2147483647 - 1, out.data(), 20), "-2147483648");
    EXPECT_TRUE(out.guardIntact());
}

TEST(CodeText, FourCharacterCodesBothWays) {
    unsigned char sel[] = {4, '!', 's', 'e', 'l'};
    EXPECT_EQ(CodeFromText(sel, sizeof sel), 0x2173656C);
    EXPECT_EQ(CodeFromText(sel, sizeof sel), kSelectionInvalid);
    unsigned char shortText[] = {2, 'a', 'b'};  // bytes beyond the buffer count as zero
    EXPECT_EQ(CodeFromText(shortText, sizeof shortText), 0x61620000);

    Guarded<5> out;
    ASSERT_TRUE(CodeToText(kLayerLockedOrHidden, out.udata(), 5));
    EXPECT_EQ(out.udata()[0], 4);
    EXPECT_EQ(std::string(out.data() + 1, 4), "SEGM");
    EXPECT_TRUE(out.guardIntact());

    Guarded<4> tooSmall;
    EXPECT_FALSE(CodeToText(kLayerLockedOrHidden, tooSmall.udata(), 4));
    EXPECT_EQ(tooSmall.data()[0], '#');
}

TEST(BoundedCStrings, NeverPassTheSize) {
    Guarded<8> out;
    EXPECT_STREQ(CopyCStringBounded(out.data(), "abcdefghijk", 8), "abcdefg");
    EXPECT_STREQ(AppendCStringBounded(out.data(), "xyz", 8), "abcdefg");
    EXPECT_STREQ(CopyCStringBounded(out.data(), "ab", 8), "ab");
    EXPECT_STREQ(AppendCStringBounded(out.data(), "cdefghij", 8), "abcdefg");
    EXPECT_STREQ(CopyCStringBounded(out.data(), "ab", 8), "ab");
    EXPECT_STREQ(AppendCString(out.data(), 8, "cdefgh", 2), "abcd");
    EXPECT_STREQ(AppendCString(out.data(), 8, "e", 5), "abcde");
    EXPECT_TRUE(out.guardIntact());

    // A destination without a terminator within its size is left alone.
    Guarded<4> full;
    std::memcpy(full.data(), "wxyz", 4);
    AppendCString(full.data(), 4, "a", 1);
    EXPECT_EQ(std::string(full.data(), 4), "wxyz");
    EXPECT_TRUE(full.guardIntact());
    EXPECT_EQ(CStringLength(full.data(), 4), 4u);
}

TEST(LengthPrefixedJoins, CutAt255AndAtTheSize) {
    unsigned char a[] = {3, 'a', 'b', 'c'};
    unsigned char de[] = {2, 'd', 'e'};
    Guarded<6> out;
    CopyLengthPrefixed(out.udata(), 6, a);
    EXPECT_EQ(LengthPrefixed(out.udata()), "abc");
    AppendLengthPrefixed(out.udata(), 6, de);
    EXPECT_EQ(LengthPrefixed(out.udata()), "abcde");
    AppendLengthPrefixed(out.udata(), 6, de);  // full: nothing more fits
    EXPECT_EQ(LengthPrefixed(out.udata()), "abcde");
    CopyLengthPrefixed(out.udata(), 6, a);
    PrependLengthPrefixed(out.udata(), 6, de);
    EXPECT_EQ(LengthPrefixed(out.udata()), "deabc");
    EXPECT_TRUE(out.guardIntact());

    std::vector<unsigned char> big(300, 'z');
    big[0] = 200;
    std::vector<unsigned char> sum(300, 0);
    CopyLengthPrefixed(sum.data(), sum.size(), big.data());
    AppendLengthPrefixed(sum.data(), sum.size(), big.data());
    EXPECT_EQ(sum[0], 255);
}

TEST(PostScriptLiteral, EscapesParenthesesBackslashAndControlBytes) {
    struct Case {
        std::string source;
        std::string literal;
    };
    for (const Case& c : {Case{"a(b", "(a\\(b)"}, Case{"\n", "(\\012)"}, Case{"x)\\y", "(x\\)\\\\y)"},
                          Case{"\xC8", "(\\310)"}, Case{"\x7F", "(\\177)"}, Case{"", "()"}, Case{"A b~", "(A b~)"}}) {
        char out[64];
        EXPECT_TRUE(ToPostScriptLiteral(out, sizeof out, c.source.c_str()));
        EXPECT_EQ(std::string(out), c.literal);
    }
}

TEST(PostScriptLiteral, ACutLiteralKeepsWholeEscapesAndIsClosed) {
    Guarded<8> out;
    EXPECT_FALSE(ToPostScriptLiteral(out.data(), 8, "ab\ncd"));
    EXPECT_STREQ(out.data(), "(ab)");  // "\012" would not fit before ")"
    EXPECT_TRUE(out.guardIntact());
    Guarded<2> tiny;
    EXPECT_FALSE(ToPostScriptLiteral(tiny.data(), 2, "a"));
    EXPECT_STREQ(tiny.data(), "");
    EXPECT_TRUE(tiny.guardIntact());
}

TEST(PostScriptLiteral, LengthPrefixedFormRestoresTheSourceAndStaysWithin255) {
    unsigned char source[8] = {3, 'a', '(', 'b'};
    unsigned char out[32];
    EXPECT_TRUE(LengthPrefixedToPostScriptLiteral(out, sizeof out, source, sizeof source));
    EXPECT_EQ(LengthPrefixed(out), "(a\\(b)");
    EXPECT_EQ(source[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(source + 1), 3), "a(b");

    std::vector<unsigned char> longSource(256, '(');
    longSource[0] = 200;  // 200 parentheses make a 402-character literal
    std::vector<unsigned char> literal(600, 0);
    EXPECT_FALSE(LengthPrefixedToPostScriptLiteral(literal.data(), literal.size(), longSource.data(),
                                                   longSource.size()));
    EXPECT_LE(literal[0], 255);
    EXPECT_EQ(literal[1], '(');
    EXPECT_EQ(literal[literal[0]], ')');
    EXPECT_EQ(longSource[0], 200);
}

}  // namespace
