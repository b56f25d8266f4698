// Resource scripts: what a script compiles to, how malformed scripts are
// reported (file and line), and the rescomp command line.
#include "script.hpp"
#include "test_support.hpp"

#include <host/loading/resources.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

using host::ResourceImage;
using restest::TempDir;

namespace {

std::vector<rescomp::Diagnostic> compile(const std::string& text, ResourceImage& image) {
    return rescomp::compileScripts({{"t.rc", text}}, image);
}

std::string joined(const std::vector<rescomp::Diagnostic>& d) {
    std::string s;
    for (const auto& x : d) s += x.text() + "\n";
    return s;
}

std::vector<std::string> fixtureScripts() {
    return {std::string(FIXTURE_SCRIPTS) + "/fixture.rc", std::string(FIXTURE_SCRIPTS) + "/menus.rc"};
}

TEST(ResourceScript, FixtureScriptsCompileToEveryField) {
    ResourceImage image;
    auto problems = rescomp::compileFiles(fixtureScripts(), image);
    ASSERT_TRUE(problems.empty()) << joined(problems);

    ASSERT_NE(image.pluginPropertyBytes(16000), nullptr);
    EXPECT_EQ(*image.pluginPropertyBytes(16000), host::buildPluginProperties("Area Calculation Fixture", 12));

    // String lists share id 16000 with the property list; entry 0 and empty entries are kept.
    const auto* titles = image.stringList(16000);
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->entries, (std::vector<std::string>{"<First Mac index is 1>", "Data Harmonization",
                                                          "Fixture \"Probe\"", ""}));
    const auto* errors = image.stringList(16050);
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(errors->entries.size(), 6u);
    EXPECT_EQ(errors->entries[4], "Tab\there, Felsb\xC3\xA4nder \xE2\x80\xA6");
    EXPECT_EQ(errors->entries[5], "");

    const auto* d = image.dialog(16100);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "Keep Selected by Name");
    EXPECT_EQ(d->width, 200);
    EXPECT_EQ(d->height, 65);
    EXPECT_EQ(d->font, "MS Sans Serif");
    EXPECT_EQ(d->fontSize, 8);
    EXPECT_EQ(d->names, (std::vector<std::string>{"Fixture Plug-in Dialog", "Fixture Probe Dialog"}));
    ASSERT_EQ(d->items.size(), 11u);

    const auto* ok = d->item(1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->kind, kItemButton);
    EXPECT_TRUE(ok->defaultButton);
    EXPECT_EQ(ok->bounds.left, 143);
    EXPECT_EQ(ok->bounds.top, 45);
    EXPECT_EQ(ok->bounds.right, 193);  // left + width
    EXPECT_EQ(ok->bounds.bottom, 59);  // top + height
    EXPECT_FALSE(d->item(2)->defaultButton);

    EXPECT_EQ(d->item(3)->kind, kItemEditText);
    EXPECT_EQ(d->item(3)->text, "Object Name");
    EXPECT_EQ(d->item(3)->maxLength, 100);

    const auto* field = d->item(4);
    EXPECT_EQ(field->kind, kItemNumericEdit);
    EXPECT_EQ(field->units, kUnitsMillimetres);
    ASSERT_TRUE(field->minValue && field->maxValue);
    EXPECT_EQ(*field->minValue, static_cast<float>(0.01 * 2.834647));  // held in points
    EXPECT_EQ(*field->maxValue, static_cast<float>(100 * 2.834647));
    EXPECT_EQ(field->precision, 2);
    EXPECT_FALSE(d->item(3)->minValue.has_value());

    EXPECT_EQ(d->item(5)->kind, kItemPopupList);
    EXPECT_EQ(d->item(5)->menuId, 808);
    EXPECT_EQ(d->item(6)->group, 1);
    EXPECT_TRUE(d->item(6)->enabled);
    EXPECT_FALSE(d->item(7)->enabled);
    EXPECT_FALSE(d->item(8)->visible);
    EXPECT_EQ(d->item(8)->iconId, 16051);
    EXPECT_EQ(d->item(-5)->kind, kItemMenuButton);
    EXPECT_EQ(d->item(-5)->menuId, 700);
    // Items without an id: both kept, in order.
    EXPECT_EQ(d->items[8].id, -1);
    EXPECT_EQ(d->items[8].text, "Name:");
    EXPECT_EQ(d->items[9].id, -1);

    const auto* flyout = image.menu(700);
    ASSERT_NE(flyout, nullptr);
    EXPECT_EQ(flyout->name, "Dialog List");
    ASSERT_EQ(flyout->entries.size(), 5u);
    EXPECT_TRUE(flyout->entries[0].checked);
    EXPECT_EQ(flyout->entries[0].text, "ALT Key is pressed");
    EXPECT_FALSE(flyout->entries[1].checked);
    EXPECT_TRUE(flyout->entries[2].separator);
    EXPECT_EQ(flyout->entries[2].id, 3);
    EXPECT_FALSE(flyout->entries[3].enabled);
    EXPECT_TRUE(flyout->entries[4].separator);
    EXPECT_EQ(flyout->entries[4].id, 0);
    EXPECT_EQ(image.menu(808)->entries[2].text, "hoch");

    // Icons, icon groups and cursors each have their own ids: icon 16051
    // and icon group 16051 are two resources.
    ASSERT_NE(image.iconGroup(16051), nullptr);
    EXPECT_EQ(image.iconGroup(16051)->kind, "icongroup");
    EXPECT_EQ(image.iconGroup(16051)->name, "error box icon");
    ASSERT_NE(image.icon(16051), nullptr);
    EXPECT_EQ(image.icon(16051)->kind, "icon");
    EXPECT_EQ(image.icon(16051)->name, "tool icon");
    EXPECT_EQ(image.icon(16052)->width, 16);
    EXPECT_EQ(image.cursor(16001)->kind, "cursor");
    EXPECT_EQ(image.cursor(16001)->name, "move tool cursor");
    EXPECT_EQ(image.cursor(16001)->height, 32);
    EXPECT_EQ(image.icon(16001), nullptr);
    EXPECT_EQ(image.cursor(16052), nullptr);
    EXPECT_EQ(image.iconGroup(16052), nullptr);
}

TEST(ResourceScript, CommentsBlankLinesCrlfAndByteOrderMark) {
    ResourceImage image;
    auto problems = compile("\xEF\xBB\xBF# heading\r\n\r\nstringlist 5   # list\r\n  0 \"a # not a comment\"\r\nend\r\n",
                            image);
    ASSERT_TRUE(problems.empty()) << joined(problems);
    EXPECT_EQ(image.stringList(5)->entries, std::vector<std::string>{"a # not a comment"});
}

struct BadScript {
    const char* what;
    const char* text;
    int line;
    const char* message;  // a part of the diagnostic
};

void PrintTo(const BadScript& c, std::ostream* os) { *os << c.what; }

class MalformedScript : public ::testing::TestWithParam<BadScript> {};

TEST_P(MalformedScript, IsReportedWithFileAndLine) {
    const BadScript& c = GetParam();
    ResourceImage image;
    auto problems = compile(c.text, image);
    ASSERT_FALSE(problems.empty()) << c.what;
    const auto& first = problems.front();
    EXPECT_EQ(first.file, "t.rc");
    EXPECT_EQ(first.line, c.line) << first.text();
    EXPECT_NE(first.message.find(c.message), std::string::npos) << first.text();
    EXPECT_EQ(first.text().rfind("t.rc:" + std::to_string(c.line) + ": ", 0), 0u) << first.text();
}

const BadScript kBadScripts[] = {
    {"unknown statement", "\nbitmap 5 \"x\"\n", 2, "unknown statement 'bitmap'"},
    {"end without block", "end\n", 1, "'end' without an open block"},
    {"block left open", "menu 1 \"m\"\n 1 \"a\"\n", 1, "menu 1 is not closed by 'end'"},
    {"block inside block", "dialog 1\n size 5 5\nmenu 2\nend\n", 3, "close it with 'end' first"},
    {"unterminated text", "stringlist 1\n 0 \"abc\nend\n", 2, "no closing quote"},
    {"unknown escape", "stringlist 1\n 0 \"a\\qb\"\nend\n", 2, "unknown escape \\q"},
    {"bad code point", "stringlist 1\n 0 \"\\u{110000}\"\nend\n", 2, "names no usable character"},
    {"text glued to word", "menu 1 x\"y\"\nend\n", 1, "a quote inside a word"},
    {"word glued to text", "menu 1 \"y\"x\nend\n", 1, "a blank must follow the closing quote"},
    {"unquoted text", "dialog 1\n caption Hello\n size 5 5\nend\n", 2, "must be a quoted text"},
    {"string index gap", "stringlist 1\n 0 \"a\"\n 2 \"c\"\nend\n", 3, "string 2 where string 1 is due"},
    {"string list without entry 0", "stringlist 1\n 1 \"a\"\nend\n", 2, "string 1 where string 0 is due"},
    {"duplicate string list", "stringlist 1\nend\nstringlist 1\nend\n", 3,
     "duplicate string list 1 (first defined at t.rc:1)"},
    {"duplicate item", "dialog 1\n size 5 5\n item 3 static \"a\"\n item 3 static \"b\"\nend\n", 4,
     "duplicate item 3 in dialog 1 (first at line 3)"},
    {"duplicate menu entry", "menu 1\n 1 \"a\"\n 1 \"b\"\nend\n", 3, "duplicate entry 1 in menu 1"},
    {"icon twice", "icon 7 \"a\"\ncursor 7 \"b\"\nicon 7 \"c\"\n", 3, "duplicate icon 7 (first defined at t.rc:1)"},
    {"icon group twice", "icongroup 7 \"a\"\nicongroup 7 \"b\"\n", 2, "duplicate icon group 7"},
    {"cursor twice", "cursor 7 \"a\"\nicon 7 \"b\"\ncursor 7 \"c\"\n", 3, "duplicate cursor 7"},
    {"unknown item kind", "dialog 1\n size 5 5\n item 1 buton \"OK\"\nend\n", 3, "unknown item kind 'buton'"},
    {"attribute of another kind", "dialog 1\n size 5 5\n item 1 static \"a\" menu 5\nend\n", 3,
     "'menu' does not apply to a static item"},
    {"attribute twice", "dialog 1\n size 5 5\n item 1 button \"a\" at 1 1 at 2 2\nend\n", 3, "given twice"},
    {"attribute value missing", "dialog 1\n size 5 5\n item 1 button \"a\" at 1\nend\n", 3, "'at' needs more values"},
    {"unknown units", "dialog 1\n size 5 5\n item 1 numeric \"\" units inches\nend\n", 3, "unknown units 'inches'"},
    {"min above max", "dialog 1\n size 5 5\n item 1 numeric \"\" min 5 max 1\nend\n", 3, "min is greater than max"},
    {"bad limit", "dialog 1\n size 5 5\n item 1 numeric \"\" min 5cm\nend\n", 3, "min must be a number"},
    {"negative size", "dialog 1\n size 5 5\n item 1 static \"a\" size -1 4\nend\n", 3, "width must not be negative"},
    {"dialog without size", "dialog 1\n caption \"a\"\nend\n", 3, "dialog 1 has no 'size'"},
    {"empty dialog name", "dialog 1\n size 5 5\n name \"\"\nend\n", 3, "a dialog name must not be empty"},
    {"dialog name twice", "dialog 1\n size 5 5\n name \"A\"\n name \"A\"\nend\n", 4,
     "the dialog name \"A\" is given twice"},
    {"number out of range", "stringlist 4294967296\nend\n", 1, "out of range"},
    {"not a number", "dialog 12a\n size 5 5\nend\n", 1, "dialog id must be a whole number"},
    {"pipl without length field", "pipl 16000\n name \"X\"\nend\n", 3, "has no 'namelength'"},
    {"pipl without name", "pipl 16000\n namelength 12\nend\n", 3, "has no 'name'"},
    {"pipl name not ASCII", "pipl 16000\n name \"B\xC3\xA4r\"\n namelength 12\nend\n", 2, "printable ASCII"},
    {"character outside Windows-1252", "menu 1\n 1 \"\xE6\x97\xA5\"\nend\n", 2, "U+65E5"},
    {"invalid UTF-8", "menu 1\n 1 \"\xFF\"\nend\n", 2, "not valid UTF-8"},
    {"overlong UTF-8", "menu 1\n 1 \"\xC0\xAF\"\nend\n", 2, "not valid UTF-8"},
    {"missing menu", "dialog 1\n size 5 5\n item 4 popup \"\" menu 800\nend\n", 3,
     "item 4 refers to menu 800, which no script defines"},
    {"missing icon", "dialog 1\n size 5 5\n item 4 button \"\" icon 9\nend\n", 3, "refers to icon 9"},
    // An icon frame shows an icon group; an icon of that id does not do.
    {"icon frame without its icon group", "icon 9 \"a\"\ndialog 1\n size 5 5\n item 4 iconframe \"\" icon 9\nend\n", 4,
     "item 4 refers to icongroup 9, which no script defines"},
    {"button without its icon", "icongroup 9 \"a\"\ndialog 1\n size 5 5\n item 4 checkbox \"\" icon 9\nend\n", 4,
     "item 4 refers to icon 9, which no script defines"},
    {"trailing word", "menu 1\n 1 \"a\" checked bold\nend\n", 2, "unexpected 'bold'"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MalformedScript, ::testing::ValuesIn(kBadScripts),
                         [](const ::testing::TestParamInfo<BadScript>& info) {
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(ResourceScript, ReportsEveryProblemAndDuplicatesAcrossFiles) {
    ResourceImage image;
    auto problems = rescomp::compileScripts(
        {{"a.rc", "menu 700\n 1 \"x\"\nend\nbogus\n"}, {"b.rc", "menu 700\nend\ndialog 1\n item 1 static \"a\"\nend\n"}},
        image);
    ASSERT_EQ(problems.size(), 3u) << joined(problems);
    EXPECT_EQ(problems[0].text(), "a.rc:4: unknown statement 'bogus' (expected pipl, stringlist, dialog, menu, icon, "
                                  "icongroup or cursor)");
    EXPECT_EQ(problems[1].text(), "b.rc:1: duplicate menu 700 (first defined at a.rc:1)");
    EXPECT_EQ(problems[2].text(), "b.rc:5: dialog 1 has no 'size'");
}

// ---- the command line -----------------------------------------------------------

struct RunResult {
    int status;
    std::string errors;
};

RunResult rescompRun(const TempDir& dir, const std::string& arguments) {
    const std::string err = dir.file("stderr.txt");
    const std::string command = std::string("'") + RESCOMP_PATH + "' " + arguments + " 2> '" + err + "'";
    const int raw = std::system(command.c_str());
    const auto bytes = restest::readBytes(err);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(bytes.begin(), bytes.end())};
}

TEST(RescompCommand, WritesTheImageOfItsScripts) {
    TempDir dir;
    const std::string out = dir.file("image.bin");
    const auto scripts = fixtureScripts();
    RunResult run = rescompRun(dir, "--require-pipl -o '" + out + "' '" + scripts[0] + "' '" + scripts[1] + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    ResourceImage expected;
    ASSERT_TRUE(rescomp::compileFiles(scripts, expected).empty());
    const auto bytes = restest::readBytes(out);
    EXPECT_EQ(bytes, host::encodeResourceImage(expected));
    std::string error;
    auto decoded = host::decodeResourceImage(bytes, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->dialog(16100)->item(4)->units, kUnitsMillimetres);
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
}

TEST(RescompCommand, MalformedScriptFailsWithoutOutput) {
    TempDir dir;
    const std::string out = dir.file("image.bin");
    const std::string good = dir.file("good.rc");
    const std::string bad = dir.file("bad.rc");
    restest::writeText(good, "stringlist 1\n 0 \"a\"\nend\n");
    restest::writeText(bad, "menu 5\n 1 \"a\"\n\n 1 \"b\"\nend\n");

    // A first, good run leaves an image; a failing run must not leave it behind.
    ASSERT_EQ(rescompRun(dir, "-o '" + out + "' '" + good + "'").status, 0);
    ASSERT_TRUE(std::filesystem::exists(out));

    RunResult run = rescompRun(dir, "-o '" + out + "' '" + good + "' '" + bad + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(bad + ":4: duplicate entry 1 in menu 5"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(RescompCommand, UsageProblemsAndMissingFiles) {
    TempDir dir;
    const std::string out = dir.file("image.bin");
    EXPECT_EQ(rescompRun(dir, "-o '" + out + "'").status, 2);  // no inputs
    EXPECT_EQ(rescompRun(dir, "'" + dir.file("x.rc") + "'").status, 2);  // no -o

    RunResult missing = rescompRun(dir, "-o '" + out + "' '" + dir.file("absent.rc") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.errors.find("absent.rc: cannot open the file"), std::string::npos) << missing.errors;

    // A module's scripts must hold its plug-in property list.
    const std::string plain = dir.file("plain.rc");
    restest::writeText(plain, "stringlist 1\nend\n");
    RunResult noPipl = rescompRun(dir, "--require-pipl -o '" + out + "' '" + plain + "'");
    EXPECT_EQ(noPipl.status, 1);
    EXPECT_NE(noPipl.errors.find("no plug-in property list 'pipl 16000'"), std::string::npos) << noPipl.errors;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(RescompCommand, RefusesToWriteOverAnInput) {
    TempDir dir;
    const std::string script = dir.file("in.rc");
    const std::string text = "stringlist 1\n 0 \"a\"\nend\n";
    restest::writeText(script, text);
    const std::string link = dir.file("link.bin");
    std::filesystem::create_symlink(script, link);
    // The output named as it is, through a link, or through another path.
    for (const std::string& out : {script, link, dir.path().string() + "/./in.rc"}) {
        RunResult run = rescompRun(dir, "-o '" + out + "' '" + script + "'");
        EXPECT_EQ(run.status, 2) << out;
        EXPECT_NE(run.errors.find("is the input"), std::string::npos) << run.errors;
        const auto bytes = restest::readBytes(script);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << out;
    }
}

TEST(RescompCommand, NeverWritesThroughALinkAtATemporaryName) {
    TempDir dir;
    const std::string script = dir.file("in.rc");
    restest::writeText(script, "stringlist 1\n 0 \"a\"\nend\n");
    const std::string victim = dir.file("victim.txt");
    restest::writeText(victim, "keep");
    const std::string out = dir.file("image.bin");
    std::filesystem::create_symlink(victim, out + ".tmp");
    ASSERT_EQ(rescompRun(dir, "-o '" + out + "' '" + script + "'").status, 0);
    const auto kept = restest::readBytes(victim);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(out));
    // Nothing but the inputs, the image, the planted link and the captured
    // errors is left in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "in.rc" || name == "victim.txt" || name == "image.bin" || name == "image.bin.tmp" ||
                    name == "stderr.txt")
            << name;
    }
}

}  // namespace
