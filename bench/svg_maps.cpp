// Whole map sheets of about 50 MB as SVG, of the four kinds cartographers
// bring, read and saved by a command that changes nothing, beside a full
// XML parse of the same file (`xmllint --noout`); the host reading and
// writing the small-path sheet in-process; and a million small paths made
// through the art suite, for the memory each art object holds.
//
// The sheets (seeded, the same every run):
//   small    random closed polygons of 16 anchors
//   tiled    a map of counties with shared noisy borders (a third of them
//            curved), islands (compound paths of two rings) and holes,
//            tiled 5 x 5
//   medium   closed paths of 160 anchors, half of the segments curved
//   long     states: a coarser map of the same make, borders of 48 anchors
//
// BM_NoOpRun runs `plughost run` and `xmllint --noout` alternately (runs
// of each: the second argument) and reports medians of wall and CPU time,
// the peak memory of both and `over_text`: the peak above the process's
// peak on an empty sheet, less the file's text, in units of the text (as
// bench_svg_io reports it in-process). The load average at the start is
// reported with it, as the machine may be shared. (The filter it runs adds
// an entry to the document's message log, so the save writes the document.)
// Beside them, the peaks of a batch that opens the sheet and saves it with
// nothing changed, which gives back the file's bytes (`unchanged_MB`), and
// of a batch that only opens it (`read_MB`): `unchanged_over_read` is what
// saving a document nobody changed adds to reading it. Pin the process to one core (taskset -c N);
// the commands it starts inherit that. SVG_MAPS_DIR keeps the sheets in
// that folder.
#include "peak_memory.hpp"
#include "sequence.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/svg/svg.hpp>
#include <sdk/messages.h>
#include <sdk/suite_names.h>
#include <sdk/suites.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <numbers>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kTargetBytes = 50u << 20;

enum Kind { kSmall, kTiled, kMedium, kLong };
constexpr std::array<const char*, 4> kKindNames = {"small", "tiled", "medium", "long"};

using bench::Sequence;

struct Point {
    double x, y;
};

// The text of one sheet: header, layers, paths, appended until the target size.
class SheetWriter {
public:
    explicit SheetWriter(double width, double height) {
        text_.reserve(kTargetBytes + (1u << 20));
        char head[512];
        std::snprintf(head, sizeof head,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
                      "width=\"%.0fpt\" height=\"%.0fpt\" viewBox=\"0 0 %.0f %.0f\">\n",
                      width, height, width, height);
        text_ += head;
    }
    void beginLayer(const std::string& title) {
        if (inLayer_) text_ += "</g>\n";
        text_ += "<g inkscape:groupmode=\"layer\" inkscape:label=\"" + title + "\">\n";
        inLayer_ = true;
    }
    // A path element with its style; `d` is the path data.
    void path(const std::string& d, unsigned colour, bool filled) {
        char head[160];
        char fill[16] = "none";
        if (filled) std::snprintf(fill, sizeof fill, "#%06x", colour & 0xFFFFFFu);
        std::snprintf(head, sizeof head, "<path id=\"p%zu\" fill=\"%s\" ", ++paths_, fill);
        text_ += head;
        text_ += "stroke=\"#000000\" stroke-width=\"0.25\" d=\"";
        text_ += d;
        text_ += "\"/>\n";
    }
    bool full() const { return text_.size() >= kTargetBytes; }
    size_t paths() const { return paths_; }
    std::string finish() {
        if (inLayer_) text_ += "</g>\n";
        text_ += "</svg>\n";
        return std::move(text_);
    }

private:
    std::string text_;
    size_t paths_ = 0;
    bool inLayer_ = false;
};

void appendNumber(std::string& d, double v) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.2f", v);
    d.append(buf, static_cast<size_t>(n));
}

void appendPoint(std::string& d, char command, Point p) {
    if (command) d += command;
    appendNumber(d, p.x);
    d += ',';
    appendNumber(d, p.y);
    d += ' ';
}

// A cubic from a to b along the straight line, its handles pushed aside by
// `bulge`, written as C with the end point.
void appendCurve(std::string& d, Point a, Point b, double bulge) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    appendPoint(d, 'C', {a.x + dx / 3 - dy * bulge, a.y + dy / 3 + dx * bulge});
    appendPoint(d, 0, {a.x + 2 * dx / 3 - dy * bulge, a.y + 2 * dy / 3 + dx * bulge});
    appendPoint(d, 0, b);
}

// A closed ring of n anchors around c, radius r with noise; `curved`
// segments (every other one) as cubics.
std::string ring(Sequence& random, Point c, double r, int n, bool curved) {
    std::string d;
    std::vector<Point> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n;
        const double rr = r * (0.75 + 0.5 * random.unit());
        pts.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
    appendPoint(d, 'M', pts[0]);
    for (int k = 1; k < n; ++k) {
        if (curved && k % 2) appendCurve(d, pts[static_cast<size_t>(k - 1)], pts[static_cast<size_t>(k)], 0.15);
        else appendPoint(d, 'L', pts[static_cast<size_t>(k)]);
    }
    d += 'Z';
    return d;
}

std::string scattered(uint32_t seed, int anchors, double size, bool curved) {
    const double width = 4000, height = 3000;
    SheetWriter sheet(width, height);
    Sequence random(seed);
    for (int layer = 0; !sheet.full(); ++layer) {
        sheet.beginLayer("Ebene " + std::to_string(layer));
        for (int i = 0; i < 5000 && !sheet.full(); ++i) {
            const Point c{20 + random.unit() * (width - 40), 20 + random.unit() * (height - 40)};
            const double r = size * (0.3 + random.unit());
            sheet.path(ring(random, c, r, anchors, curved), random.bits() * 977u, i % 4 != 0);
        }
    }
    return sheet.finish();
}

// A map of cells x rows areas whose borders are shared noisy polylines of
// `points` inner anchors; every third border is drawn as cubics. Tiled
// tiles x tiles times (each tile its own copy of the same borders).
std::string tiledMap(uint32_t seed, int cells, int rows, int points, double cell, int tiles) {
    Sequence random(seed);
    auto noisy = [&](Point from, Point to) {
        std::vector<Point> line{from};
        double offset = 0;
        for (int k = 1; k <= points; ++k) {
            const double t = static_cast<double>(k) / (points + 1);
            offset = std::clamp(offset + (random.unit() - 0.5) * cell * 0.08, -cell * 0.12, cell * 0.12);
            const double x = from.x + (to.x - from.x) * t, y = from.y + (to.y - from.y) * t;
            line.push_back(from.y == to.y ? Point{x, y + offset} : Point{x + offset, y});
        }
        line.push_back(to);
        return line;
    };
    auto corner = [&](int i, int j) { return Point{i * cell, j * cell}; };
    std::vector<std::vector<Point>> horizontal, vertical;  // (i, j) to (i + 1, j); (i, j) to (i, j + 1)
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j <= rows; ++j) horizontal.push_back(noisy(corner(i, j), corner(i + 1, j)));
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j < rows; ++j) vertical.push_back(noisy(corner(i, j), corner(i, j + 1)));
    const double tileWidth = cells * cell, tileHeight = rows * cell;
    SheetWriter sheet(tileWidth * tiles, tileHeight * tiles);
    for (int ty = 0; ty < tiles; ++ty)
        for (int tx = 0; tx < tiles; ++tx) {
            sheet.beginLayer("Blatt " + std::to_string(ty * tiles + tx));
            const Point shift{tx * tileWidth, ty * tileHeight};
            for (int i = 0; i < cells; ++i)
                for (int j = 0; j < rows; ++j) {
                    // Bottom, right, top reversed, left reversed: a closed ring.
                    struct Side {
                        size_t index;
                        bool horizontalSide, reversed;
                    };
                    const size_t n = static_cast<size_t>(rows);
                    const Side sides[4] = {
                        {static_cast<size_t>(i) * (n + 1) + static_cast<size_t>(j), true, false},
                        {static_cast<size_t>(i + 1) * n + static_cast<size_t>(j), false, false},
                        {static_cast<size_t>(i) * (n + 1) + static_cast<size_t>(j + 1), true, true},
                        {static_cast<size_t>(i) * n + static_cast<size_t>(j), false, true},
                    };
                    std::string d;
                    bool first = true;
                    for (const Side& side : sides) {
                        std::vector<Point> line = side.horizontalSide ? horizontal[side.index] : vertical[side.index];
                        if (side.reversed) std::reverse(line.begin(), line.end());
                        const bool curved = side.index % 3 == 0;
                        for (size_t k = 0; k + 1 < line.size(); ++k) {
                            const Point a{line[k].x + shift.x, line[k].y + shift.y};
                            const Point b{line[k + 1].x + shift.x, line[k + 1].y + shift.y};
                            if (first) appendPoint(d, 'M', a), first = false;
                            if (k + 2 == line.size() && &side == &sides[3]) break;  // Z closes to the start
                            if (curved) appendCurve(d, a, b, side.reversed ? -0.1 : 0.1);
                            else appendPoint(d, 'L', b);
                        }
                    }
                    d += 'Z';
                    const Point centre{(i + 0.5) * cell + shift.x, (j + 0.5) * cell + shift.y};
                    const int which = (i * 31 + j * 17) % 24;
                    if (which == 0) d += ring(random, centre, cell * 0.15, 8, false);  // a hole
                    if (which == 1) d += ring(random, {centre.x + cell * 0.3, centre.y}, cell * 0.05, 6, true);  // an island
                    sheet.path(d, static_cast<unsigned>(i * 40503 + j * 9973), true);
                }
        }
    return sheet.finish();
}

std::string makeSheet(Kind kind) {
    switch (kind) {
        case kSmall: return scattered(1201u, 16, 6, false);
        // 64 x 50 counties of 20 anchors, some curved, 25 times.
        case kTiled: return tiledMap(1202u, 64, 50, 4, 20, 5);
        case kMedium: return scattered(1203u, 160, 20, true);
        // 24 x 16 states with borders of 48 anchors, 25 times.
        case kLong: return tiledMap(1204u, 24, 16, 48, 120, 5);
    }
    return {};
}

// The sheet of a kind, made once per process.
const std::string& sheetText(Kind kind) {
    static std::array<std::string, 4> sheets;
    std::string& s = sheets[static_cast<size_t>(kind)];
    if (s.empty()) s = makeSheet(kind);
    return s;
}

size_t countPaths(const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find("<path "); at != std::string::npos; at = text.find("<path ", at + 1)) ++n;
    return n;
}

std::string buildDir() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    std::string path(exe, static_cast<size_t>(n));
    for (int up = 0; up < 2; ++up) path.erase(path.rfind('/'));  // build/bench/bench_x -> build
    return path;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

struct RunFigures {
    double wall = 0, cpu = 0, peakMB = 0;
    int status = -1;
};

// Runs args[0] with its output discarded; wall and CPU seconds, peak memory.
RunFigures runCommand(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    RunFigures figures;
    const auto start = std::chrono::steady_clock::now();
    // fork, not vfork or posix_spawn: a child that shares this process's
    // memory until exec reports this process's peak as its own.
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        figures.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        figures.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        figures.peakMB = static_cast<double>(usage.ru_maxrss) / 1024;
        figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return figures;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double loadAverage() {
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

// Arguments: the kind of sheet, runs of each command.
void BM_NoOpRun(benchmark::State& state) {
    const Kind kind = static_cast<Kind>(state.range(0));
    const int runs = static_cast<int>(state.range(1));
    state.SetLabel(kKindNames[static_cast<size_t>(kind)]);
    const std::string build = buildDir();
    const std::string plughost = build + "/tools/plughost/plughost", plugins = build + "/plugins";
    const std::string xmllint = "/usr/bin/xmllint";
    if (access(plughost.c_str(), X_OK) != 0 || access(xmllint.c_str(), X_OK) != 0) {
        state.SkipWithError("needs build/tools/plughost/plughost and /usr/bin/xmllint (libxml2-utils)");
        return;
    }
    // The sheet goes to a file and is let go: the commands start as copies
    // of this process, which should hold little.
    std::string text = makeSheet(kind);
    const double fileMB = static_cast<double>(text.size()) / (1 << 20);
    const size_t paths = countPaths(text);
    // SVG_MAPS_DIR: a folder where the sheets are written and kept (to
    // compare what two builds save of them); else they go to /tmp and away.
    const char* keepDir = std::getenv("SVG_MAPS_DIR");
    const std::string dir = "/tmp/bench_svg_maps_" + std::to_string(getpid());
    const std::string in = keepDir ? std::string(keepDir) + "/" + kKindNames[static_cast<size_t>(kind)] + ".svg"
                                   : dir + "-in.svg";
    const std::string out = dir + "-out.svg", empty = dir + "-empty.svg";
    const std::string emptyText = SheetWriter(100, 100).finish();
    if (!writeFile(in, text) || !writeFile(empty, emptyText)) {
        state.SkipWithError("cannot write the sheet to /tmp");
        return;
    }
    std::string().swap(text);
    malloc_trim(0);
    auto ours = [&](const std::string& file) {
        return runCommand({plughost, "-q", "run", "--plugins", plugins, "--filter", "Select Inside Areas",
                           "--select", "none", "--in", file, "--out", out});
    };
    auto theirs = [&](const std::string& file) { return runCommand({xmllint, "--noout", file}); };
    const std::string openScript = dir + "-open.json", saveScript = dir + "-unchanged.json";
    if (!writeFile(openScript, R"({"steps": [{"open": ")" + in + R"("}]})") ||
        !writeFile(saveScript, R"({"steps": [{"open": ")" + in + R"("}, {"save": ")" + out + R"("}]})")) {
        state.SkipWithError("cannot write the batch scripts to /tmp");
        return;
    }
    auto batch = [&](const std::string& script) {
        return runCommand({plughost, "-q", "batch", script, "--plugins", plugins});
    };
    const double load = loadAverage();
    const double oursBase = ours(empty).peakMB, theirsBase = theirs(empty).peakMB;
    std::vector<double> oursWall, oursCpu, oursPeak, theirWall, theirCpu, theirPeak, readPeak, unchangedPeak;
    for (auto _ : state) {
        for (int r = 0; r < runs; ++r) {
            const RunFigures a = ours(in);
            const RunFigures b = theirs(in);
            const RunFigures c = batch(openScript);
            const RunFigures d = batch(saveScript);
            if (a.status != 0 || b.status != 0 || c.status != 0 || d.status != 0) {
                state.SkipWithError(b.status != 0 ? "xmllint failed on the sheet" : "plughost failed on the sheet");
                break;
            }
            readPeak.push_back(c.peakMB);
            unchangedPeak.push_back(d.peakMB);
            oursWall.push_back(a.wall), oursCpu.push_back(a.cpu), oursPeak.push_back(a.peakMB);
            theirWall.push_back(b.wall), theirCpu.push_back(b.cpu), theirPeak.push_back(b.peakMB);
        }
    }
    if (!keepDir) std::remove(in.c_str());
    std::remove(out.c_str()), std::remove(empty.c_str()), std::remove(openScript.c_str()),
        std::remove(saveScript.c_str());
    state.counters["file_MB"] = fileMB;
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["load"] = load;
    state.counters["ours_s"] = median(oursWall);
    state.counters["ours_cpu_s"] = median(oursCpu);
    state.counters["xmllint_s"] = median(theirWall);
    state.counters["xmllint_cpu_s"] = median(theirCpu);
    state.counters["ratio"] = median(oursWall) / median(theirWall);
    state.counters["ratio_cpu"] = median(oursCpu) / median(theirCpu);
    state.counters["ours_MB"] = median(oursPeak);
    state.counters["xmllint_MB"] = median(theirPeak);
    state.counters["read_MB"] = median(readPeak);
    state.counters["unchanged_MB"] = median(unchangedPeak);
    state.counters["unchanged_over_read"] = median(unchangedPeak) / median(readPeak);
    state.counters["over_text"] = (median(oursPeak) - oursBase - fileMB) / fileMB;
    state.counters["xmllint_over_text"] = (median(theirPeak) - theirsBase - fileMB) / fileMB;
}
BENCHMARK(BM_NoOpRun)
    ->ArgsProduct({{kSmall, kTiled, kMedium, kLong}, {3}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The small-path sheet read in-process from its text (each run from a copy
// made outside the timing, as the reader keeps the text).
void BM_ReadSmallPaths(benchmark::State& state) {
    const std::string& text = sheetText(kSmall);
    malloc_trim(0);
    const double before = bench::ResidentMegabytes();
    bench::ResetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        std::string copy = text;
        state.ResumeTiming();
        std::string error;
        auto doc = host::readSvgString(std::move(copy), error);
        if (!doc) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(doc.get());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    const double fileMB = static_cast<double>(text.size()) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["file_MB"] = fileMB;
    state.counters["over_text"] = (bench::PeakMegabytes() - before - fileMB) / fileMB;
}
BENCHMARK(BM_ReadSmallPaths)->Unit(benchmark::kMillisecond);

// The small-path sheet, as read, written to text in-process; MB/s of the
// text written.
void BM_WriteSmallPaths(benchmark::State& state) {
    std::string error;
    auto doc = host::readSvgString(std::string(sheetText(kSmall)), error);
    if (!doc) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = host::writeSvgString(*doc);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["out_MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_WriteSmallPaths)->Unit(benchmark::kMillisecond);

// A million paths of 4 segments made through the art suite, as a module
// that draws symbols makes them; the memory each holds, with its segments
// and its share of the document's indexes: the resident memory and the
// heap in use after, less before, per path.
void BM_MillionPathsThroughSuite(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    host::Host host;
    const BasicServices* services = host.basicServices();
    const void* artSuite = nullptr;
    const void* pathSuite = nullptr;
    if (services->AcquireSuite(kArtSuite, 13, &artSuite) != kNoErr ||
        services->AcquireSuite(kPathSuite, 7, &pathSuite) != kNoErr) {
        state.SkipWithError("the host has no art or path suite");
        return;
    }
    const auto* sArtSuite = static_cast<const ArtSuite*>(artSuite);
    const auto* sPathSuite = static_cast<const PathSuite*>(pathSuite);
    double residentPerArt = 0, heapPerArt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(std::make_unique<host::Document>());
        malloc_trim(0);
        const double residentBefore = bench::ResidentMegabytes();
        const double heapBefore = static_cast<double>(mallinfo2().uordblks);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            ArtHandle art = nullptr;
            if (sArtSuite->NewArt(kPathArt, kPlaceAboveAll, nullptr, &art) != kNoErr) {
                state.SkipWithError("NewArt failed");
                return;
            }
            const float x = static_cast<float>(i % 1000), y = static_cast<float>(i / 1000);
            const float u = x + 0.5f, v = y + 0.5f;
            const PathSegment square[4] = {{{x, y}, {x, y}, {x, y}, 1},
                                           {{u, y}, {u, y}, {u, y}, 1},
                                           {{u, v}, {u, v}, {u, v}, 1},
                                           {{x, v}, {x, v}, {x, v}, 1}};
            sPathSuite->SetPathSegmentCount(art, 4);
            sPathSuite->SetPathSegments(art, 0, 4, square);
            sPathSuite->SetPathClosed(art, 1);
        }
        state.PauseTiming();
        residentPerArt = (bench::ResidentMegabytes() - residentBefore) * (1 << 20) / n;
        heapPerArt = (static_cast<double>(mallinfo2().uordblks) - heapBefore) / n;
        host.setDocument(nullptr);
        state.ResumeTiming();
    }
    services->ReleaseSuite(kArtSuite, 13);
    services->ReleaseSuite(kPathSuite, 7);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["resident_B_per_art"] = residentPerArt;
    state.counters["heap_B_per_art"] = heapPerArt;
}
BENCHMARK(BM_MillionPathsThroughSuite)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
