// Resource images, plug-in property bytes and the ELF resource section:
// what the host reads back from a module's file, and that damaged or
// hostile bytes give errors instead of reads past a buffer.
#include "script.hpp"
#include "test_support.hpp"

#include <host/loading/resources.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string_view>

using host::ResourceImage;
using restest::TempDir;
using namespace std::string_view_literals;

namespace {

std::vector<uint8_t> bytesOf(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

ResourceImage fixtureImage() {
    ResourceImage image;
    auto problems = rescomp::compileFiles(
        {std::string(FIXTURE_SCRIPTS) + "/fixture.rc", std::string(FIXTURE_SCRIPTS) + "/menus.rc"}, image);
    EXPECT_TRUE(problems.empty());
    return image;
}

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    for (int i = 0; i < 2; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---- the image ------------------------------------------------------------------

TEST(ResourceImage, RoundTripKeepsEveryField) {
    const ResourceImage image = fixtureImage();
    const auto bytes = host::encodeResourceImage(image);
    std::string error;
    auto decoded = host::decodeResourceImage(bytes, error);
    ASSERT_TRUE(decoded) << error;
    // Encoding is deterministic, so equal bytes mean equal content.
    EXPECT_EQ(host::encodeResourceImage(*decoded), bytes);
    EXPECT_EQ(decoded->stringList(16050)->entries, image.stringList(16050)->entries);
    const auto* field = decoded->dialog(16100)->item(4);
    EXPECT_EQ(*field->minValue, *image.dialog(16100)->item(4)->minValue);
    EXPECT_FALSE(decoded->dialog(16100)->item(3)->maxValue.has_value());
    EXPECT_FALSE(decoded->dialog(16100)->item(7)->enabled);
    EXPECT_EQ(decoded->dialog(16100)->names, image.dialog(16100)->names);
    EXPECT_EQ(decoded->dialog(16100)->names.size(), 2u);
    // A dialog without names is written as before names existed.
    ResourceImage unnamed = image;
    unnamed.dialogs[16100].names.clear();
    const auto plain = host::encodeResourceImage(unnamed);
    EXPECT_EQ(plain.size() + 4 + 2 * 4 + std::string("Fixture Plug-in Dialog").size() +
                  std::string("Fixture Probe Dialog").size(),
              bytes.size());
    auto read = host::decodeResourceImage(plain, error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->dialog(16100)->names.empty());
    EXPECT_TRUE(decoded->menu(700)->entries[0].checked);
    EXPECT_EQ(*decoded->pluginPropertyBytes(), *image.pluginPropertyBytes());
    EXPECT_EQ(decoded->cursor(16001)->kind, "cursor");
    EXPECT_EQ(decoded->icon(16051)->name, "tool icon");  // beside icon group 16051
    EXPECT_EQ(decoded->iconGroup(16051)->name, "error box icon");
    EXPECT_EQ(decoded->dialog(1), nullptr);
    EXPECT_EQ(decoded->stringList(1), nullptr);
    EXPECT_EQ(decoded->menu(1), nullptr);
    EXPECT_EQ(decoded->dialog(16100)->item(99), nullptr);

    auto empty = host::decodeResourceImage(host::encodeResourceImage(ResourceImage{}), error);
    ASSERT_TRUE(empty) << error;
    EXPECT_TRUE(empty->dialogs.empty() && empty->pipl.empty());
}

TEST(ResourceImage, EveryTruncationIsAnErrorAndNoCorruptionCrashes) {
    const auto bytes = host::encodeResourceImage(fixtureImage());
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        std::string error;
        EXPECT_FALSE(host::decodeResourceImage(prefix, error)) << "prefix of " << n << " bytes";
        EXPECT_FALSE(error.empty());
    }
    // Any damaged byte either decodes to something or is an error; under the
    // sanitizers this also proves that no read leaves the buffer.
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (uint8_t flip : {uint8_t{0xFF}, uint8_t{0x80}}) {
            auto damaged = bytes;
            damaged[i] ^= flip;
            std::string error;
            auto image = host::decodeResourceImage(damaged, error);
            if (!image) {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

TEST(ResourceImage, DamagedImagesSayWhy) {
    ResourceImage two;
    two.stringLists[1] = {1, {"a"}};
    two.stringLists[2] = {2, {"b"}};
    const auto good = host::encodeResourceImage(two);
    const size_t firstRecord = 12;
    const size_t secondRecord = firstRecord + 12 + (4 + 4 + 1);

    ResourceImage badKind;
    host::DialogResource d;
    d.id = 5;
    host::DialogItemResource item;
    item.id = 1;
    item.kind = 99;
    d.items.push_back(item);
    badKind.dialogs[5] = d;

    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> make;
        const char* message;
    };
    const Case cases[] = {
        {"bad magic", [&] { auto b = good; b[0] = 'X'; return b; }, "bad magic"},
        {"newer version", [&] { auto b = good; put16(b, 4, 2); return b; }, "version 2 is not supported"},
        {"trailing bytes", [&] { auto b = good; b.push_back(0); return b; }, "1 bytes after its last record"},
        {"record count beyond the data", [&] { auto b = good; put32(b, 8, 0x10000000); return b; }, "exceeds the data"},
        {"entry count beyond the record", [&] { auto b = good; put32(b, firstRecord + 12, 1000); return b; },
         "exceeds the data"},
        {"duplicate id", [&] { auto b = good; put32(b, secondRecord + 4, 1); return b; }, "duplicate string list 1"},
        {"unknown record", [&] { auto b = good; b[secondRecord] = 'Q'; return b; }, "unknown resource record"},
        {"payload shorter than its content", [&] { auto b = good; put32(b, firstRecord + 8, 8); return b; },
         "truncated"},
        {"payload with stray bytes",
         [&] {
             auto b = good;
             put32(b, secondRecord + 8, 10);
             b.push_back(0);
             return b;
         },
         "stray bytes"},
        {"unknown item kind", [&] { return host::encodeResourceImage(badKind); }, "unknown kind 99"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(host::decodeResourceImage(c.make(), error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// ---- plug-in property list --------------------------------------------------------

TEST(PluginProperties, BytesFollowTheLayoutExactly) {
    const auto expected = bytesOf(
        "\x01\x00"           // version 1
        "\x00\x00\x00\x00"   // 0
        "\x04\x00\x00\x00"   // four properties
        "EBDA" "dnik" "\x00\x00\x00\x00" "\x04\x00\x00\x00" "AEPS"
        "EBDA" "srvi" "\x00\x00\x00\x00" "\x04\x00\x00\x00" "\x02\x00\x00\x00"
        "EBDA" "68xw" "\x00\x00\x00\x00" "\x0C\x00\x00\x00" "PluginMain\x00\x00"
        "EBDA" "mnip" "\x00\x00\x00\x00" "\x0C\x00\x00\x00" "Wendrik\x00"sv);
    EXPECT_EQ(host::buildPluginProperties("Wendrik", 12), expected);
}

TEST(PluginProperties, ReadBackWhateverTheNameLengthField) {
    struct Case {
        const char* name;
        int32_t field;
    };
    // The field is 12 in most modules, also where the name is longer or shorter.
    const Case cases[] = {{"Wendrik", 12},     {"Snap Points", 12}, {"Area Calculation (incl. Bezier)", 12},
                          {"Darkune", 20},     {"Aldwyn", 20},      {"Fennick", 16},
                          {"Ravisk", 12},      {"A", 0}};
    for (const auto& c : cases) {
        const auto bytes = host::buildPluginProperties(c.name, c.field);
        EXPECT_EQ(bytes.size(), 78u + 16u + std::strlen(c.name) + 1u) << "no padding after the name";
        EXPECT_EQ(bytes[90] | (bytes[91] << 8), c.field) << c.name;
        std::string error;
        auto props = host::parsePluginProperties(bytes, error);
        ASSERT_TRUE(props) << c.name << ": " << error;
        EXPECT_EQ(props->pluginName, c.name);
        EXPECT_EQ(props->kind, "SPEA");
        EXPECT_EQ(props->interfaceVersion, 2);
        EXPECT_EQ(props->entryName, "PluginMain");
    }
}

TEST(PluginProperties, DamagedListsAreErrorsNeverOverreads) {
    const auto good = host::buildPluginProperties("Area Calculation (incl. Bezier)", 12);
    // Every strict prefix cuts at least the name's terminating zero.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        std::string error;
        EXPECT_FALSE(host::parsePluginProperties(prefix, error)) << n;
        EXPECT_FALSE(error.empty());
    }

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"version", [](auto& b) { put16(b, 0, 2); }, "version 2"},
        {"huge count", [](auto& b) { put32(b, 6, 0xFFFFFFFF); }, "claims"},
        {"entry length past the end", [](auto& b) { put32(b, 50 + 12, 0x7FFFFFFF); }, "runs past the end"},
        {"entry without zero", [](auto& b) { b[50 + 16 + 10] = 'x'; b[50 + 16 + 11] = 'y'; }, "no terminating zero"},
        {"short kind", [](auto& b) { put32(b, 10 + 12, 2); }, "shorter than four bytes"},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        std::string error;
        EXPECT_FALSE(host::parsePluginProperties(bytes, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(PluginProperties, OtherVendorsAndUnknownKeysAreSkipped) {
    auto bytes = host::buildPluginProperties("Wendrik", 12);
    // A foreign 'kind' and an unknown key of the right vendor in front of the real ones.
    const auto extra = bytesOf("XXXX" "dnik" "\0\0\0\0" "\x04\0\0\0" "DCBA"
                               "EBDA" "zzzz" "\0\0\0\0" "\x03\0\0\0" "ab\0\0"sv);
    bytes.insert(bytes.begin() + 10, extra.begin(), extra.end());
    put32(bytes, 6, 6);
    std::string error;
    auto props = host::parsePluginProperties(bytes, error);
    ASSERT_TRUE(props) << error;
    EXPECT_EQ(props->kind, "SPEA");
    EXPECT_EQ(props->pluginName, "Wendrik");

    // Absent properties leave their fields empty for the plug-in manager to judge.
    auto headerOnly = bytesOf("\x01\0" "\0\0\0\0" "\0\0\0\0"sv);
    props = host::parsePluginProperties(headerOnly, error);
    ASSERT_TRUE(props) << error;
    EXPECT_EQ(props->kind, "");
    EXPECT_EQ(props->entryName, "");
}

// ---- the ELF section ----------------------------------------------------------------

TEST(ResourceSection, ModuleCarriesTheImageOfItsScripts) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(host::readResourceSection(FIXTURE_MODULE, bytes, error)) << error;
    EXPECT_EQ(bytes, host::encodeResourceImage(fixtureImage()));
    auto image = host::decodeResourceImage(bytes, error);
    ASSERT_TRUE(image) << error;
    auto props = host::parsePluginProperties(*image->pluginPropertyBytes(), error);
    ASSERT_TRUE(props) << error;
    EXPECT_EQ(props->pluginName, "Area Calculation Fixture");
}

TEST(ResourceSection, ForeignAndDamagedFiles) {
    TempDir dir;
    const auto module = restest::readBytes(FIXTURE_MODULE);
    ASSERT_GT(module.size(), 1000u);
    auto cut = [&](size_t n) {
        const std::string path = dir.file("cut" + std::to_string(n) + ".so");
        restest::writeBytes(path, std::vector<uint8_t>(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(n)));
        return path;
    };
    const std::string text = dir.file("notes.so");
    restest::writeText(text, "This is a text file, not a shared object.\n");

    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {text, "not an ELF file"},
        {cut(0), "not an ELF file"},
        {cut(3), "not an ELF file"},
        {cut(10), "truncated ELF header"},
        {cut(63), "truncated ELF header"},
        {cut(module.size() / 2), "truncated ELF file"},
        {cut(module.size() - 1), "truncated ELF file"},
        {FOREIGN_MODULE, "no .rsrc section"},
        {dir.file("absent.so"), "cannot open"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes{1, 2, 3};
        std::string error;
        EXPECT_FALSE(host::readResourceSection(c.path, bytes, error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
        EXPECT_EQ(error.rfind(c.path, 0), 0u) << "the error names the file: " << error;
        EXPECT_TRUE(bytes.empty());
    }
}

// A minimal ELF64 file: null section, section names, one named section.
struct SmallElf {
    std::vector<uint8_t> bytes;
    size_t shoff = 0;
    size_t header(int i) const { return shoff + 64 * static_cast<size_t>(i); }
};

SmallElf makeElf(const std::vector<uint8_t>& payload, const std::string& sectionName = ".rsrc") {
    SmallElf e;
    const std::string names = std::string("\0.shstrtab\0", 11) + sectionName + std::string(1, '\0');
    e.bytes.assign(64, 0);
    const uint8_t ident[] = {0x7f, 'E', 'L', 'F', 2, 1, 1};
    std::memcpy(e.bytes.data(), ident, sizeof ident);
    const size_t namesAt = e.bytes.size();
    e.bytes.insert(e.bytes.end(), names.begin(), names.end());
    const size_t payloadAt = e.bytes.size();
    e.bytes.insert(e.bytes.end(), payload.begin(), payload.end());
    while (e.bytes.size() % 8) e.bytes.push_back(0);
    e.shoff = e.bytes.size();
    e.bytes.resize(e.shoff + 3 * 64, 0);
    put16(e.bytes, 0x10, 3);     // shared object
    put16(e.bytes, 0x12, 62);    // x86-64
    put32(e.bytes, 0x14, 1);
    put64(e.bytes, 0x28, e.shoff);
    put16(e.bytes, 0x34, 64);
    put16(e.bytes, 0x3A, 64);
    put16(e.bytes, 0x3C, 3);
    put16(e.bytes, 0x3E, 1);
    put32(e.bytes, e.header(1), 1);
    put32(e.bytes, e.header(1) + 4, 3);  // string table
    put64(e.bytes, e.header(1) + 24, namesAt);
    put64(e.bytes, e.header(1) + 32, names.size());
    put32(e.bytes, e.header(2), 11);
    put32(e.bytes, e.header(2) + 4, 1);  // data
    put64(e.bytes, e.header(2) + 8, 2);  // allocated
    put64(e.bytes, e.header(2) + 24, payloadAt);
    put64(e.bytes, e.header(2) + 32, payload.size());
    return e;
}

TEST(ResourceSection, HostileHeadersAreCaught) {
    TempDir dir;
    const auto payload = bytesOf("resource bytes"sv);

    struct Case {
        const char* what;
        std::function<void(SmallElf&)> change;
        const char* message;  // null: the section reads back
        std::string name = ".rsrc";
    };
    const Case cases[] = {
        {"plain", [](SmallElf&) {}, nullptr},
        {"extended numbering",
         [](SmallElf& e) {
             put16(e.bytes, 0x3C, 0);
             put64(e.bytes, e.header(0) + 32, 3);
             put16(e.bytes, 0x3E, 0xFFFF);
             put32(e.bytes, e.header(0) + 40, 1);
         },
         nullptr},
        {"other section name", [](SmallElf&) {}, "no .rsrc section", ".data"},
        {"longer name", [](SmallElf&) {}, "no .rsrc section", ".rsrcx"},
        {"32-bit", [](SmallElf& e) { e.bytes[4] = 1; }, "not a 64-bit little-endian ELF"},
        {"big-endian", [](SmallElf& e) { e.bytes[5] = 2; }, "not a 64-bit little-endian ELF"},
        {"no section headers", [](SmallElf& e) { put64(e.bytes, 0x28, 0); }, "no section headers"},
        {"section headers past the end", [](SmallElf& e) { put64(e.bytes, 0x28, 1u << 30); }, "truncated ELF file"},
        {"offset that wraps", [](SmallElf& e) { put64(e.bytes, 0x28, ~uint64_t{0} - 8); }, "truncated ELF file"},
        {"too many sections", [](SmallElf& e) { put16(e.bytes, 0x3C, 0xFFFE); }, "truncated ELF file"},
        {"small header entries", [](SmallElf& e) { put16(e.bytes, 0x3A, 32); }, "section header size"},
        {"name table index", [](SmallElf& e) { put16(e.bytes, 0x3E, 7); }, "name table index"},
        {"names past the end", [](SmallElf& e) { put64(e.bytes, e.header(1) + 24, 1u << 20); }, "section names"},
        {"name offset past the names", [](SmallElf& e) { put32(e.bytes, e.header(2), 5000); }, "no .rsrc section"},
        {"section past the end", [](SmallElf& e) { put64(e.bytes, e.header(2) + 24, 1u << 20); },
         ".rsrc section beyond its end"},
        {"section size that wraps",
         [](SmallElf& e) { put64(e.bytes, e.header(2) + 32, ~uint64_t{0} - 16); }, "implausibly large"},
        {"section one byte too long",
         [](SmallElf& e) { put64(e.bytes, e.header(2) + 24, e.bytes.size() - 13); }, "beyond its end"},
        {"section without file data", [](SmallElf& e) { put32(e.bytes, e.header(2) + 4, 8); }, "no file data"},
    };
    for (const auto& c : cases) {
        SmallElf e = makeElf(payload, c.name);
        c.change(e);
        const std::string path = dir.file("case.so");
        restest::writeBytes(path, e.bytes);
        std::vector<uint8_t> bytes;
        std::string error;
        const bool ok = host::readResourceSection(path, bytes, error);
        if (!c.message) {
            EXPECT_TRUE(ok) << c.what << ": " << error;
            EXPECT_EQ(bytes, payload) << c.what;
        } else {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        }
    }
}

}  // namespace
