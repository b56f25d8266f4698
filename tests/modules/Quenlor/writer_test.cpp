// Writing the location table back, in-process: positions taken from the
// markers of selected diagram groups, the file's rows and numbers, the
// replacement of the target, and the message-log entry.
#include "diagram_parameters.hpp"
#include "quenlor_test_support.hpp"
#include "statistic_file.hpp"
#include "statistic_reader.hpp"

#include "support.hpp"

#include <host/model/document.hpp>
#include <host/runtime/runtime.hpp>
#include <module_fixture.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace quenlor;
using Lines = std::vector<std::string>;

constexpr double k = kPointsPerMillimetre;

// A, B and C in file order; by total the table holds B, C, A.
const std::string kFile = "A\t1\t2\t1\t0\nB\t3\t4\t5\t0.5\nC\t5\t6\t3\t-1\n";

std::unique_ptr<LocationTable> Table(const std::string& bytes, double scale, double originX, double originY) {
    StatisticReadResult r = ReadStatisticData(bytes);
    EXPECT_EQ(r.error, 0);
    r.table->header().values[kHeaderScale] = scale;
    r.table->header().values[kHeaderOriginX] = originX;
    r.table->header().values[kHeaderOriginY] = originY;
    return std::move(r.table);
}

int Position(const LocationTable& table, const char* name) {
    for (std::size_t p = 1; p < table.records.size(); ++p)
        if (std::string(table.records[p].name) == name) return static_cast<int>(p);
    return -1;
}

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class WriterTest : public testsupport::InProcessModuleTest<shell::kQuenlorTaviroSuiteTable> {
protected:
    void SetUp() override {
        auto document = std::make_unique<host::Document>();
        layer = document->layers.front().get();
        Open(std::move(document));
    }
    // A diagram group with children: each a name and the anchor of its one segment.
    host::Art* Group(bool selected, std::vector<std::pair<std::string, FloatPoint>> children) {
        host::Art* group = doc().appendChild(layer->root.get(), kGroupArt);
        for (const auto& [name, at] : children) {
            host::Art* path = doc().appendChild(group, kPathArt);
            path->name = name;
            path->segments = {PathSegment{at, at, at, 1}};
        }
        host::Document::setSelected(group, selected);
        return group;
    }
    std::vector<host::LogEntry> Log() { return host::readMessageLog(*doc().dictionary); }

    host::Layer* layer = nullptr;
    testsupport::TempDir dir;
};

TEST_F(WriterTest, MovedMarkersGiveTheirLocationsNewPositions) {
    auto table = Table(kFile, 2.0, 100.0, 50.0);
    const int a = Position(*table, "A"), b = Position(*table, "B"), c = Position(*table, "C");
    const auto marker = [](int position) { return "*&" + std::to_string(10000 + position); };
    const FloatPoint movedB{static_cast<float>(100 + 10 * k * 2), static_cast<float>(50 + 3 * k * 2)};
    Group(true, {{"Sektor 1", {0, 0}}, {marker(b), movedB}, {"Beschriftung", {1, 1}}});
    // Ignored: an unselected group, other names, numbers up to 10000 or beyond the table.
    Group(false, {{marker(a), {900, 900}}});
    Group(true, {{"*X" + std::to_string(10000 + a), {900, 900}},
                 {"*&", {900, 900}},
                 {"*&abc", {900, 900}},
                 {"*&10000", {900, 900}},
                 {"*&09999", {900, 900}},
                 {"*&10004", {900, 900}},
                 {"&*10001", {900, 900}}});
    // Two groups of C: the later one decides, both count.
    Group(true, {{marker(c), {500, 500}}});
    Group(true, {{marker(c), {200, 150}}});

    const std::string path = dir.file("out.vro");
    int32_t used = -1;
    ASSERT_EQ(WriteStatisticData(*table, path.c_str(), &used), kNoErr);
    EXPECT_EQ(used, 3);
    const LocationRecord& rb = table->records[static_cast<std::size_t>(b)];
    EXPECT_EQ(rb.x, static_cast<float>((static_cast<double>(movedB.x) - 100.0) / k / 2.0));
    EXPECT_EQ(rb.y, static_cast<float>((static_cast<double>(movedB.y) - 50.0) / k / 2.0));
    EXPECT_NEAR(rb.x, 10.0, 1e-4);
    const LocationRecord& rc = table->records[static_cast<std::size_t>(c)];
    EXPECT_EQ(rc.x, static_cast<float>(100.0 / k / 2.0));
    EXPECT_EQ(rc.y, static_cast<float>(100.0 / k / 2.0));
    const LocationRecord& ra = table->records[static_cast<std::size_t>(a)];
    EXPECT_EQ(ra.x, 1.0f);
    EXPECT_EQ(ra.y, 2.0f);
    // The header's bounds follow the moves.
    EXPECT_EQ(table->header().values[kHeaderMaxX], static_cast<double>(rc.x));
    EXPECT_EQ(table->header().values[kHeaderMinX], 1.0);

    // Rows in file order, six decimals.
    EXPECT_EQ(SplitLines(testsupport::readFile(path)),
              (Lines{"1.000000\t2.000000\tA\t1.000000\t0.000000",
                     FixedText(rb.x, 6) + "\t" + FixedText(rb.y, 6) + "\tB\t5.000000\t0.500000",
                     FixedText(rc.x, 6) + "\t" + FixedText(rc.y, 6) + "\tC\t3.000000\t-1.000000"}));

    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].title, "VRO: Write Statistic Data");
    EXPECT_EQ(log[0].lineCount, "2");
    EXPECT_EQ(log[0].lines, (Lines{"Von: 3 Ortspositionen wurden", "3 Orte aus dem Dokument entnommen"}));
}

TEST_F(WriterTest, WithoutSelectionOrWithScaleZeroThePositionsStay) {
    for (double scale : {1.0, 0.0, std::numeric_limits<double>::infinity()}) {
        auto table = Table(kFile, scale, 0.0, 0.0);
        if (scale != 1.0) Group(true, {{"*&10001", {50, 50}}});
        const std::string path = dir.file("out.vro");
        int32_t used = -1;
        ASSERT_EQ(WriteStatisticData(*table, path.c_str(), &used), kNoErr);
        EXPECT_EQ(used, 0);
        EXPECT_EQ(testsupport::readFile(path),
                  "1.000000\t2.000000\tA\t1.000000\t0.000000\n3.000000\t4.000000\tB\t5.000000\t0.500000\n"
                  "5.000000\t6.000000\tC\t3.000000\t-1.000000\n");
    }
    EXPECT_EQ(Log().back().lines.back(), "0 Orte aus dem Dokument entnommen");
}

TEST_F(WriterTest, LinesOfAnyLengthAndWithoutValues) {
    // 250 values of up to 11 characters as written: lines of some 3,000 characters.
    const std::string bytes = quenlortest::GeneratedFile(3, 250);
    auto table = Table(bytes, 1.0, 0, 0);
    const std::string text = FormatStatisticData(*table);
    const Lines lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_GT(lines[0].size(), 2000u);
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\t'), 252);
    // Re-reading what was written gives the same table.
    const StatisticReadResult again = ReadStatisticData(text);
    ASSERT_EQ(again.error, 0);
    for (std::size_t p = 1; p <= 3; ++p)
        for (int v = 0; v < 250; ++v)
            ASSERT_NEAR(again.table->records[p].values[v], table->records[p].values[v], 1e-6) << p << " " << v;

    // A table whose header counts no values: X, Y and the name.
    table->header().x = 0.0f;
    EXPECT_EQ(SplitLines(FormatStatisticData(*table)).at(0), "3500000.000000\t5800000.000000\tOrt1");
}

TEST_F(WriterTest, NumbersUseAPointWhateverTheLocale) {
    const char* german = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro", "German"})
        if (std::setlocale(LC_NUMERIC, name)) {
            german = name;
            break;
        }
    if (!german) GTEST_SKIP() << "no locale with a decimal comma on this machine";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const std::string formatted = probe;
    auto table = Table(kFile, 1.0, 0, 0);
    const std::string text = FormatStatisticData(*table);
    const std::string logNumber = FixedText(4.2, 2, 8);
    DiagramParameters parameters{};
    parameters.factor = 0.001;
    char key[64];
    FormatDiagramField(parameters, *FindDiagramKey("VRO_Factor"), key, sizeof key);
    double parsed = 0.0;
    const bool read = ParseDiagramKeyText(*FindDiagramKey("VRO_Factor"), "0.5", parsed);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(formatted, "1,5") << "the locale has a decimal comma";
    EXPECT_EQ(SplitLines(text).at(1), "3.000000\t4.000000\tB\t5.000000\t0.500000");
    EXPECT_EQ(logNumber, "    4.20");
    EXPECT_STREQ(key, "0.001000");
    EXPECT_TRUE(read);
    EXPECT_EQ(parsed, 0.5);
}

TEST_F(WriterTest, AFailingHostCallWritesNothing) {
    auto table = Table(kFile, 1.0, 0, 0);
    const LocationTable before = *table;
    Group(true, {{"*&10001", {10, 10}}});
    host::Art* broken = Group(true, {});
    doc().appendChild(broken, kPathArt)->name = "*&10002";  // no anchor to read
    const std::string path = dir.file("out.vro");
    testsupport::writeFile(path, "the old file\n");
    EXPECT_EQ(WriteStatisticData(*table, path.c_str()), kIndexOutOfRange);
    EXPECT_EQ(testsupport::readFile(path), "the old file\n");
    EXPECT_EQ(0, std::memcmp(before.records.data(), table->records.data(),
                             before.records.size() * sizeof(LocationRecord)));
    EXPECT_TRUE(Log().empty());
}

// A file that cannot be written is said with its cause in an error alert
// (no error box without words), and what was there stays.
TEST_F(WriterTest, AFileThatCannotBeWrittenIsLeftAsItWas) {
    auto table = Table(kFile, 1.0, 0, 0);
    auto alerted = [&](const std::string& text) {
        const std::string transcript = host.transcript().text();
        return transcript.find("Die Datei wurde nicht geschrieben: " + text) != std::string::npos;
    };
    const std::string missing = dir.file("no/such/folder/out.vro");
    EXPECT_EQ(WriteStatisticData(*table, missing.c_str()), kAlreadyReported);
    EXPECT_TRUE(alerted(missing + ": No such file or directory")) << host.transcript().text();
    // A folder as the target: never replaced, the folder and its content stay.
    const std::string folder = dir.file("folder.vro");
    std::filesystem::create_directory(folder);
    testsupport::writeFile(folder + "/inside", "x");
    EXPECT_EQ(WriteStatisticData(*table, folder.c_str()), kAlreadyReported);
    EXPECT_TRUE(alerted(folder + ": keine gewoehnliche Datei")) << host.transcript().text();
    EXPECT_EQ(testsupport::readFile(folder + "/inside"), "x");
    // No temporary file is left behind.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);  // the folder
    EXPECT_TRUE(Log().empty());
}

// A link planted at a name the export could write through is never
// followed: the name is passed over, the link's target is untouched, and
// where every name the export could use holds a link nothing is written.
TEST_F(WriterTest, LinksPlantedBesideTheTargetAreNeverFollowed) {
    namespace fs = std::filesystem;
    const std::string target = dir.file("out.vro");
    const std::string victim = dir.file("victim");
    testsupport::writeFile(victim, "untouched\n");
    auto lines = [](std::ostream& out) {
        out << "new\n";
        return true;
    };
    // Names from a list of 100, each holding a link to the victim.
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) {
        names.push_back(dir.file("name" + std::to_string(i)));
        fs::create_symlink(victim, names.back());
    }
    size_t asked = 0;
    auto linked = [&] { return names[asked++ % names.size()]; };
    testsupport::writeFile(target, "old\n");
    EXPECT_EQ(ReplaceFile(target, lines, linked), kFileError);
    EXPECT_EQ(testsupport::readFile(target), "old\n");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(testsupport::readFile(victim), "untouched\n");

    // Links on the first names only: the next free one is written and renamed.
    asked = 0;
    const std::string free = dir.file("free");
    auto someLinked = [&] { return asked < 5 ? names[asked++] : free; };
    EXPECT_EQ(ReplaceFile(target, lines, someLinked), kNoErr);
    EXPECT_EQ(testsupport::readFile(target), "new\n");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_FALSE(fs::exists(free));
    EXPECT_EQ(testsupport::readFile(victim), "untouched\n");
    for (const std::string& name : names) EXPECT_TRUE(fs::is_symlink(name));

    // The export's own names: links at the names of every earlier scheme
    // (".part0" to ".part999") are passed over too.
    for (int i = 0; i < 1000; ++i) fs::create_symlink(victim, target + ".part" + std::to_string(i));
    auto table = Table(kFile, 1.0, 0, 0);
    ASSERT_EQ(WriteStatisticData(*table, target.c_str()), kNoErr);
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(SplitLines(testsupport::readFile(target)).size(), 3u);
    EXPECT_EQ(testsupport::readFile(victim), "untouched\n");
}

// A target that is not a regular file is never replaced by one.
TEST_F(WriterTest, AFifoIsNeverReplaced) {
    const std::string fifo = dir.file("fifo.vro");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto table = Table(kFile, 1.0, 0, 0);
    EXPECT_EQ(WriteStatisticData(*table, fifo.c_str()), kAlreadyReported);
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

// The plain method: n times the location not yet taken with the smallest
// line number, the first one on equal numbers.
std::vector<int32_t> SelectionByLineNumber(const LocationTable& table) {
    const int32_t n = table.LocationCount();
    std::vector<bool> taken(static_cast<std::size_t>(n) + 1, false);
    std::vector<int32_t> order;
    for (int32_t round = 0; round < n; ++round) {
        int32_t best = 0;
        for (int32_t p = 1; p <= n; ++p)
            if (!taken[static_cast<std::size_t>(p)] &&
                (best == 0 || table.records[static_cast<std::size_t>(p)].lineNumber <
                                  table.records[static_cast<std::size_t>(best)].lineNumber))
                best = p;
        taken[static_cast<std::size_t>(best)] = true;
        order.push_back(best);
    }
    return order;
}

TEST(WriterOrdering, FileOrderAsByThePlainSelection) {
    quenlortest::Random random(99);
    for (int round = 0; round < 200; ++round) {
        LocationTable table;
        const std::size_t n = random.Below(50);
        table.records.resize(n + 1);
        table.header().y = static_cast<float>(n);
        for (std::size_t p = 1; p <= n; ++p) table.records[p].lineNumber = static_cast<int32_t>(random.Below(8));
        ASSERT_EQ(OrderByLineNumber(table), SelectionByLineNumber(table)) << round;
    }
}

}  // namespace
