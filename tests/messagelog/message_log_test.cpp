// The message log's keys and values in a fake document dictionary.
#include <messagelog/message_log.hpp>

#include <shell/suites.hpp>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <variant>

namespace {

// One open document's dictionary, reached through the document suite.
struct FakeDictionary {
    std::map<std::string, std::variant<int32_t, std::string>> entries;
    std::set<std::string> keys;  // interned key strings
    int32_t references = 0;
    bool noDocument = false;
    ErrorCode releaseResult = kNoErr;
};
FakeDictionary* gDictionary = nullptr;

DictionaryRef Ref() { return reinterpret_cast<DictionaryRef>(gDictionary); }
const std::string& KeyText(DictKey key) { return *reinterpret_cast<const std::string*>(key); }

DocumentSuite MakeDocumentSuite() {
    DocumentSuite suite{};
    suite.GetDocumentDictionary = [](DictionaryRef* dictionary) -> ErrorCode {
        *dictionary = nullptr;
        if (gDictionary->noDocument) return kNoDocument;
        ++gDictionary->references;
        *dictionary = Ref();
        return kNoErr;
    };
    return suite;
}

DictionarySuite MakeDictionarySuite() {
    DictionarySuite suite{};
    suite.Key = [](const char* text) {
        return reinterpret_cast<DictKey>(const_cast<std::string*>(&*gDictionary->keys.insert(text).first));
    };
    suite.Release = [](DictionaryRef) -> ErrorCode {
        --gDictionary->references;
        return gDictionary->releaseResult;
    };
    suite.IsKnown = [](DictionaryRef, DictKey key) -> int32_t { return gDictionary->entries.count(KeyText(key)) != 0; };
    suite.GetIntegerEntry = [](DictionaryRef, DictKey key, int32_t* value) -> ErrorCode {
        auto it = gDictionary->entries.find(KeyText(key));
        if (it == gDictionary->entries.end()) return kNotFound;
        if (!std::holds_alternative<int32_t>(it->second)) return kWrongType;
        *value = std::get<int32_t>(it->second);
        return kNoErr;
    };
    suite.SetIntegerEntry = [](DictionaryRef, DictKey key, int32_t value) -> ErrorCode {
        gDictionary->entries[KeyText(key)] = value;
        return kNoErr;
    };
    suite.SetStringEntry = [](DictionaryRef, DictKey key, const char* value) -> ErrorCode {
        gDictionary->entries[KeyText(key)] = std::string(value);
        return kNoErr;
    };
    return suite;
}

const DocumentSuite kDocument = MakeDocumentSuite();
const DictionarySuite kDictionarySuiteTable = MakeDictionarySuite();

class MessageLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        gDictionary = &dictionary;
        sDocument = &kDocument;
        sDictionary = &kDictionarySuiteTable;
    }
    void TearDown() override {
        EXPECT_EQ(dictionary.references, 0) << "every dictionary reference is released";
        sDocument = nullptr;
        sDictionary = nullptr;
        gDictionary = nullptr;
    }
    std::string Text(const std::string& key) const {
        auto it = dictionary.entries.find(key);
        if (it == dictionary.entries.end()) return "<absent>";
        return std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : "<integer>";
    }
    int32_t Count() const { return std::get<int32_t>(dictionary.entries.at(kMessageLogCountKey)); }

    FakeDictionary dictionary;
};

TEST_F(MessageLogTest, FirstEntryOfADocumentIsNumberZero) {
    MessageLogEntry entry("Pimbrel");
    entry.AddLine("Von %d selektierten Path's", 12).AddLine("verbleiben %d selektiert.", 5).SetLineCount("2");
    int32_t number = -1;
    EXPECT_EQ(AppendMessageLogEntry(entry, &number), kNoErr);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Text("PlugInMessage00"), "Pimbrel");
    EXPECT_EQ(Text("PlugInMessageN0"), "2");
    EXPECT_EQ(Text("PlugInMessage10"), "Von 12 selektierten Path's");
    EXPECT_EQ(Text("PlugInMessage20"), "verbleiben 5 selektiert.");
    EXPECT_EQ(dictionary.entries.size(), 5u);
}

TEST_F(MessageLogTest, SecondRunAppendsEntryOne) {
    AppendMessageLogEntry("Change Names", "2", {"Gespeicherte Objektnamen 2", "Ausgetauschte Objektnamen 1"});
    AppendMessageLogEntry("Change Names", "2", {"Gespeicherte Objektnamen 2", "Ausgetauschte Objektnamen 0"});
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Text("PlugInMessage01"), "Change Names");
    EXPECT_EQ(Text("PlugInMessage11"), "Gespeicherte Objektnamen 2");
    EXPECT_EQ(Text("PlugInMessage21"), "Ausgetauschte Objektnamen 0");
    EXPECT_EQ(Text("PlugInMessage20"), "Ausgetauschte Objektnamen 1");
}

// Entry and line numbers are joined without a separator, so from entry 10
// on a line key can be one that an earlier entry used: the later write
// replaces the earlier line. The keys are an external format and stay so.
TEST_F(MessageLogTest, KeysOfDifferentEntriesCollideFromEntryTen) {
    MessageLogEntry zero("entry 0");
    for (int line = 1; line <= 11; ++line) zero.AddLine("entry 0 line %d", line);
    AppendMessageLogEntry(zero);
    MessageLogEntry two("entry 2");
    for (int line = 1; line <= 11; ++line) two.AddLine("entry 2 line %d", line);
    dictionary.entries[kMessageLogCountKey] = 1;
    AppendMessageLogEntry(two);
    EXPECT_EQ(Text("PlugInMessage112"), "entry 2 line 11");
    EXPECT_EQ(Text("PlugInMessage110"), "entry 0 line 11");

    dictionary.entries[kMessageLogCountKey] = 9;
    AppendMessageLogEntry(MessageLogEntry("entry 10").AddLine("entry 10 line 1"));
    dictionary.entries[kMessageLogCountKey] = 11;
    AppendMessageLogEntry(MessageLogEntry("entry 12").AddLine("entry 12 line 1"));

    char key[101];
    MessageLogLineKey(1, 12, key, sizeof key);
    EXPECT_STREQ(key, "PlugInMessage112");
    MessageLogLineKey(11, 2, key, sizeof key);
    EXPECT_STREQ(key, "PlugInMessage112");
    EXPECT_EQ(Text("PlugInMessage112"), "entry 12 line 1");
    EXPECT_EQ(Text("PlugInMessage110"), "entry 10 line 1");
    EXPECT_EQ(Text("PlugInMessage012"), "entry 12");  // titles and counts keep apart
    EXPECT_EQ(Text("PlugInMessage02"), "entry 2");
}

TEST_F(MessageLogTest, TextsAreCutToTheModulesBuffer) {
    struct Case {
        std::size_t bufferSize;
        std::size_t length;
        std::size_t stored;
    };
    for (const Case& c : {Case{kMessageLogBufferSize, 100, 100}, Case{kMessageLogBufferSize, 101, 100},
                          Case{kDiagramMessageLogBufferSize, 256, 256}, Case{kDiagramMessageLogBufferSize, 300, 256},
                          Case{kWideMessageLogBufferSize, 508, 508}, Case{kWideMessageLogBufferSize, 600, 508}}) {
        const std::string text(c.length, 't');
        MessageLogEntry entry(text.c_str(), c.bufferSize);
        entry.AddLine("%s", text.c_str()).AddLineText(text.c_str());
        int32_t number = 0;
        AppendMessageLogEntry(entry, &number);
        const std::string n = std::to_string(number);
        EXPECT_EQ(Text("PlugInMessage0" + n).size(), c.stored) << c.bufferSize << " " << c.length;
        EXPECT_EQ(Text("PlugInMessage1" + n).size(), c.stored);
        EXPECT_EQ(Text("PlugInMessage2" + n).size(), c.stored);
    }
}

TEST_F(MessageLogTest, SkippedLinesAreAbsentAndTheCountIsTheModulesText) {
    MessageLogEntry entry("VRO: Test");
    entry.AddLine("eins").SkipLine().AddLine("drei");
    AppendMessageLogEntry(entry);
    EXPECT_EQ(Text("PlugInMessageN0"), "3");
    EXPECT_EQ(Text("PlugInMessage20"), "<absent>");
    EXPECT_EQ(Text("PlugInMessage30"), "drei");
}

TEST_F(MessageLogTest, RewriteKeepsTheEntryNumberAndOtherLines) {
    MessageLogEntry first("VRO:Fehler b. Einfaerben");
    first.AddLine("Zeile 1").AddLine("Zeile 2");
    AppendMessageLogEntry(first);
    MessageLogEntry again("VRO:Fehler b. Einfaerben");
    again.SetLine(3, "%d Datenzeilen ohne Zuweisung!", 4).SetLineText(4, "Ort 100%").SetLineCount("4");
    EXPECT_EQ(RewriteMessageLogEntry(0, again), kNoErr);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Text("PlugInMessage10"), "Zeile 1");
    EXPECT_EQ(Text("PlugInMessage30"), "4 Datenzeilen ohne Zuweisung!");
    EXPECT_EQ(Text("PlugInMessage40"), "Ort 100%");
    EXPECT_EQ(Text("PlugInMessageN0"), "4");
}

TEST_F(MessageLogTest, ReleaseResultIsReturnedAndNoDocumentWritesNothing) {
    dictionary.releaseResult = 1;
    EXPECT_EQ(AppendMessageLogEntry(MessageLogEntry("x")), 1);
    dictionary.noDocument = true;
    dictionary.entries.clear();
    EXPECT_EQ(AppendMessageLogEntry(MessageLogEntry("x")), kNoDocument);
    EXPECT_TRUE(dictionary.entries.empty());
}

TEST_F(MessageLogTest, ABadCountEntryStartsTheLogAtZero) {
    dictionary.entries[kMessageLogCountKey] = std::string("kaputt");
    AppendMessageLogEntry(MessageLogEntry("a"));
    EXPECT_EQ(Count(), 0);
    dictionary.entries[kMessageLogCountKey] = 2147483647;
    AppendMessageLogEntry(MessageLogEntry("b"));
    EXPECT_EQ(Count(), 0);
}

}  // namespace
