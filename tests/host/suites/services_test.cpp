// User services, memory, preferences, application context, Unicode strings
// and file paths.
#include "suite_fixture.hpp"

#include <host/runtime/preferences.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

using namespace host;
using suites_test::SuiteTest;

using Services = SuiteTest;

namespace {
std::string lengthPrefixed(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
std::string fromLengthPrefixed(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}
}  // namespace

TEST_F(Services, CancelAnswersYesFromTheNthPoll) {
    h.user().cancelAfter = 3;
    EXPECT_EQ(user->Cancel(), 0);
    EXPECT_EQ(user->Cancel(), 0);
    EXPECT_NE(user->Cancel(), 0);
    EXPECT_NE(user->Cancel(), 0);
    EXPECT_EQ(h.user().polls, 4);

    h.user().cancelAfter = -1;
    h.user().polls = 0;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(user->Cancel(), 0);
    EXPECT_EQ(h.user().polls, 1000);
}

TEST_F(Services, ProgressReachesTheHostsCallback) {
    std::vector<std::string> seen;
    h.user().progress = [&](int32_t current, int32_t maximum, const std::string& text) {
        seen.push_back(std::to_string(current) + "/" + std::to_string(maximum) + " " + text);
    };
    ASSERT_EQ(user->SetProgressText("Fl\xE4" "chen"), kNoErr);  // 8-bit in, UTF-8 kept
    ASSERT_EQ(user->UpdateProgress(1, 4), kNoErr);
    ASSERT_EQ(user->CloseProgress(), kNoErr);
    ASSERT_EQ(user->UpdateProgress(4, 4), kNoErr);
    EXPECT_EQ(seen, (std::vector<std::string>{"1/4 Fl\xC3\xA4" "chen", "4/4 "}));
}

TEST_F(Services, NumbersAndLengthPrefixedText) {
    const struct {
        float value;
        int16_t precision;
        const char* text;
    } out[] = {{12.0f, 0, "12"}, {2.5f, 0, "2"}, {3.5f, 0, "4"}, {-7.25f, 2, "-7.25"}, {0.1f, 3, "0.100"}};
    for (const auto& tc : out) {
        unsigned char buffer[256] = {};
        ASSERT_EQ(user->NumberToText(tc.value, tc.precision, buffer), kNoErr);
        EXPECT_EQ(fromLengthPrefixed(buffer), tc.text) << tc.value;
    }
    unsigned char buffer[256] = {};
    ASSERT_EQ(user->NumberToText(1.0f, 300, buffer), kNoErr);  // never more than 255 characters
    EXPECT_EQ(buffer[0], 255);
    EXPECT_EQ(user->NumberToText(1.0f, -1, buffer), kBadParameter);

    const struct {
        const char* text;
        ErrorCode err;
        float value;
    } in[] = {{"42", kNoErr, 42.0f},    {"-3.75", kNoErr, -3.75f},   {" 7", kNoErr, 7.0f},
              {".5", kNoErr, 0.5f},     {"12 mm", kNoErr, 12.0f},    {"", kBadParameter, 0},
              {"-", kBadParameter, 0},  {"abc", kBadParameter, 0},   {".", kBadParameter, 0}};
    for (const auto& tc : in) {
        const std::string lp = lengthPrefixed(tc.text);
        float value = -99.0f;
        EXPECT_EQ(user->TextToNumber(reinterpret_cast<const unsigned char*>(lp.data()), &value), tc.err) << tc.text;
        if (tc.err == kNoErr) {
            EXPECT_EQ(value, tc.value) << tc.text;
        }
    }
    float value = 0;
    EXPECT_EQ(user->TextToNumber(nullptr, &value), kBadParameter);
}

TEST_F(Services, MemoryHandlesAndBlocksAreCounted) {
    MemHandle m = nullptr;
    ASSERT_EQ(memory->NewHandle(8, &m), kNoErr);
    ASSERT_EQ(memory->SetHandleSize(m, 64), kNoErr);
    void* p = nullptr;
    ASSERT_EQ(memory->GetPointer(m, &p), kNoErr);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(static_cast<unsigned char*>(p)[i], 0);
    void* block = nullptr;
    ASSERT_EQ(blocks->AllocateBlock(16, &block), kNoErr);
    ASSERT_EQ(blocks->ReallocateBlock(block, 32, &block), kNoErr);
    EXPECT_EQ(h.counters().liveHandles, 1);
    EXPECT_EQ(h.counters().liveBlocks, 1);
    ASSERT_EQ(memory->DisposeHandle(m), kNoErr);
    EXPECT_EQ(memory->GetPointer(m, &p), kBadParameter);
    ASSERT_EQ(blocks->FreeBlock(block), kNoErr);
    EXPECT_EQ(blocks->FreeBlock(block), kBadParameter);
    expectCountersClear();
}

// A store that cannot be saved (here its folder is missing) is named once,
// however many entries are put; the entries stay for the run.
TEST(ServicePreferences, AStoreThatCannotBeSavedIsNamedOnce) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("no_such_folder_" + std::to_string(::getpid())) / "preferences.json")
                                 .string();
    std::vector<std::string> warnings;
    HostOptions options{"", file};
    options.warn = [&](const std::string& text) { warnings.push_back(text); };
    Host h(options);
    const PreferenceSuite* prefs = nullptr;
    ASSERT_EQ(h.basicServices()->AcquireSuite(kPreferenceSuite, 4, reinterpret_cast<const void**>(&prefs)), kNoErr);
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(prefs->PutIntegerPreference("Darkune", "code", i), kNoErr);
    ASSERT_EQ(h.basicServices()->ReleaseSuite(kPreferenceSuite, 4), kNoErr);
    EXPECT_EQ(warnings, std::vector<std::string>{"preferences not saved: cannot write " + file +
                                                 ": No such file or directory"});
    EXPECT_EQ(std::get<int32_t>(*h.preferences().get("Darkune", "code")), 2);
}

// Preferences persist across host runs; an absent entry leaves the caller's default.
TEST(ServicePreferences, PersistAcrossHostsAndKeepDefaults) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("suites_prefs_" + std::to_string(::getpid()) + ".json")).string();
    std::remove(file.c_str());
    {
        Host h(HostOptions{"", file});
        const PreferenceSuite* prefs = nullptr;
        ASSERT_EQ(h.basicServices()->AcquireSuite(kPreferenceSuite, 4, reinterpret_cast<const void**>(&prefs)), kNoErr);
        int32_t code = 7168;
        ASSERT_EQ(prefs->GetIntegerPreference("Darkune", "kADM_DPDockCodeStr", &code), kNoErr);
        EXPECT_EQ(code, 7168);
        char group[64] = "QOR Dialogs";
        ASSERT_EQ(prefs->GetStringPreference("Darkune", "kADM_DPDockGroupStr", group, sizeof group), kNoErr);
        EXPECT_STREQ(group, "QOR Dialogs");

        IntPoint where{10, 20};
        ASSERT_EQ(prefs->PutPointPreference("Darkune", "kADM_DPLocationStr", &where), kNoErr);
        ASSERT_EQ(prefs->PutIntegerPreference("Darkune", "kADM_DPDockCodeStr", 3), kNoErr);
        ASSERT_EQ(prefs->PutStringPreference("Darkune", "kADM_DPDockGroupStr", "Gr\xFC" "ppe"), kNoErr);
        ASSERT_EQ(prefs->PutBooleanPreference("Darkune", "kADM_DPVisibleStr", 5), kNoErr);
        ASSERT_EQ(prefs->PutRealPreference("Darkune", "scale", 0.25), kNoErr);
        EXPECT_EQ(prefs->PutIntegerPreference("Darkune", nullptr, 1), kBadParameter);
        ASSERT_EQ(h.basicServices()->ReleaseSuite(kPreferenceSuite, 4), kNoErr);
    }
    {
        Host h(HostOptions{"", file});
        const PreferenceSuite* prefs = nullptr;
        ASSERT_EQ(h.basicServices()->AcquireSuite(kPreferenceSuite, 4, reinterpret_cast<const void**>(&prefs)), kNoErr);
        IntPoint where{};
        ASSERT_EQ(prefs->GetPointPreference("Darkune", "kADM_DPLocationStr", &where), kNoErr);
        EXPECT_EQ(where.h, 10);
        EXPECT_EQ(where.v, 20);
        int32_t code = 0, visible = 0;
        ASSERT_EQ(prefs->GetIntegerPreference("Darkune", "kADM_DPDockCodeStr", &code), kNoErr);
        EXPECT_EQ(code, 3);
        ASSERT_EQ(prefs->GetBooleanPreference("Darkune", "kADM_DPVisibleStr", &visible), kNoErr);
        EXPECT_EQ(visible, 1);
        double scale = 0;
        ASSERT_EQ(prefs->GetRealPreference("Darkune", "scale", &scale), kNoErr);
        EXPECT_EQ(scale, 0.25);
        char group[4];
        ASSERT_EQ(prefs->GetStringPreference("Darkune", "kADM_DPDockGroupStr", group, sizeof group), kNoErr);
        EXPECT_STREQ(group, "Gr\xFC");  // cut to the buffer, 8-bit again
        EXPECT_EQ(std::get<std::string>(*h.preferences().get("Darkune", "kADM_DPDockGroupStr")), "Gr\xC3\xBCppe");
        EXPECT_EQ(prefs->GetIntegerPreference("Darkune", "kADM_DPLocationStr", &code), kWrongType);
        ASSERT_EQ(h.basicServices()->ReleaseSuite(kPreferenceSuite, 4), kNoErr);
    }
    std::remove(file.c_str());
}

TEST_F(Services, ContextsPopInReverseOrder) {
    int module = 0;
    PluginRef plugin = reinterpret_cast<PluginRef>(&module);
    AppContext outer = nullptr, inner = nullptr;
    ASSERT_EQ(context->PushAppContext(plugin, &outer), kNoErr);
    ASSERT_EQ(context->PushAppContext(plugin, &inner), kNoErr);
    EXPECT_EQ(context->PopAppContext(outer), kBadParameter);
    EXPECT_EQ(context->PopAppContext(inner), kNoErr);
    EXPECT_EQ(context->PopAppContext(outer), kNoErr);
    EXPECT_EQ(context->PopAppContext(outer), kBadParameter);
}

TEST_F(Services, UnicodeStringsConvertBetweenEncodings) {
    UnicodeStringHandle s = nullptr;
    ASSERT_EQ(ustr->NewUnicodeString(&s), kNoErr);
    EXPECT_EQ(h.counters().unicodeStrings, 1);
    ASSERT_EQ(ustr->SetFromUTF8(s, "Gew\xC3\xA4sser \xE2\x82\xAC \xCE\xA9"), kNoErr);  // Gewässer € Ω
    int32_t length = 0;
    ASSERT_EQ(ustr->GetLength(s, &length), kNoErr);
    EXPECT_EQ(length, 12);
    char eight[32];
    ASSERT_EQ(ustr->GetAs8Bit(s, eight, sizeof eight), kNoErr);
    EXPECT_STREQ(eight, "Gew\xE4sser \x80 ?");
    uint16_t units[4];
    ASSERT_EQ(ustr->GetAsUTF16(s, units, 4, &length), kNoErr);
    EXPECT_EQ(length, 12);
    EXPECT_EQ(units[0], u'G');
    EXPECT_EQ(units[3], 0);
    char utf8[5];
    ASSERT_EQ(ustr->GetAsUTF8(s, utf8, sizeof utf8), kNoErr);
    EXPECT_STREQ(utf8, "Gew");  // a character is never split

    const uint16_t title[] = {u'M', u'A', 0x2014};
    ASSERT_EQ(ustr->SetFromUTF16(s, title, 3), kNoErr);
    ASSERT_EQ(ustr->GetAs8Bit(s, eight, sizeof eight), kNoErr);
    EXPECT_STREQ(eight, "MA\x97");

    // Layer titles and art names through Unicode strings.
    LayerHandle l = nullptr;
    ASSERT_EQ(layer->GetFirstLayer(&l), kNoErr);
    ASSERT_EQ(ustr->SetFrom8Bit(s, "MARKIERUNG \xC4nderung"), kNoErr);
    ASSERT_EQ(layer->SetLayerTitleUnicode(l, s), kNoErr);
    EXPECT_EQ(doc().layers.front()->title, "MARKIERUNG \xC3\x84nderung");
    LayerHandle found = nullptr;
    ASSERT_EQ(layer->GetLayerByTitleUnicode(&found, s), kNoErr);
    EXPECT_EQ(found, l);
    ArtHandle a = newPath("Weg 1");
    int32_t isDefault = 1;
    ASSERT_EQ(art->GetArtNameUnicode(a, s, &isDefault), kNoErr);
    EXPECT_EQ(isDefault, 0);
    ASSERT_EQ(ustr->GetAs8Bit(s, eight, sizeof eight), kNoErr);
    EXPECT_STREQ(eight, "Weg 1");

    ASSERT_EQ(ustr->DisposeUnicodeString(s), kNoErr);
    expectCountersClear();
}

TEST_F(Services, FilePathsAreCountedAndNeverCut) {
    FilePathHandle p = nullptr;
    ASSERT_EQ(filePath->NewFilePath(&p), kNoErr);
    EXPECT_EQ(h.counters().filePaths, 1);
    const std::string here = std::filesystem::current_path().string();
    ASSERT_EQ(filePath->SetFromPlatformPath(p, here.c_str()), kNoErr);
    int32_t exists = 0;
    ASSERT_EQ(filePath->Exists(p, &exists), kNoErr);
    EXPECT_EQ(exists, 1);
    ASSERT_EQ(filePath->SetFromPlatformPath(p, "/no/such/dir/Tabelle.txt"), kNoErr);
    ASSERT_EQ(filePath->Exists(p, &exists), kNoErr);
    EXPECT_EQ(exists, 0);
    char name[16];
    ASSERT_EQ(filePath->GetFileName(p, name, sizeof name), kNoErr);
    EXPECT_STREQ(name, "Tabelle.txt");
    char small[8] = "x";
    EXPECT_EQ(filePath->GetAsPlatformPath(p, small, sizeof small), kBadParameter);
    EXPECT_STREQ(small, "");
    ASSERT_EQ(filePath->DisposeFilePath(p), kNoErr);
    EXPECT_EQ(filePath->DisposeFilePath(p), kBadParameter);

    // The host's own file paths (file-format messages) are the same records.
    FilePathHandle made = newFilePath("/tmp/Daten.vro");
    char full[64];
    ASSERT_EQ(filePath->GetAsPlatformPath(made, full, sizeof full), kNoErr);
    EXPECT_STREQ(full, "/tmp/Daten.vro");
    EXPECT_EQ(disposeFilePath(made), kNoErr);
    expectCountersClear();
}
