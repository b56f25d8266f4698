// Reading and writing a large map as SVG: 10,000 paths of 100 points in
// eight layers (about one million points, half of the segments curved),
// named, some selected, some areas with holes. Reports points per second and
// the process's peak resident memory (VmHWM). Each benchmark runs best in a
// process of its own (--benchmark_filter), as peak memory is per process.
#include "peak_memory.hpp"

#include <host/svg/svg.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>

namespace {

constexpr int kLayers = 8;
constexpr int kPaths = 10000;
constexpr int kPoints = 100;

// Linear congruential generator, so that every run measures the same map.
struct Lcg {
    uint32_t state = 20240601u;
    double next() {
        state = state * 1103515245u + 12345u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    }
};

std::unique_ptr<host::Document> makeMap() {
    auto doc = std::make_unique<host::Document>();
    doc->pageSize = {2383.94f, 1683.78f};  // A1 landscape
    doc->layers[0]->title = "Ebene 0";
    for (int l = 1; l < kLayers; ++l) doc->insertLayer(nullptr, kPlaceAboveAll, "Ebene " + std::to_string(l));
    Lcg rng;
    for (int p = 0; p < kPaths; ++p) {
        host::Layer* layer = doc->layers[static_cast<size_t>(p % kLayers)].get();
        bool area = p % 3 == 0;
        host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
        art->name = "Objekt " + std::to_string(p);
        if (p % 7 == 0) art->attrs |= kArtSelected;
        art->closed = area;
        art->style.edit().fillPaint = area;
        art->style.edit().fill.color.kind = kProcessColor;
        art->style.edit().fill.color.cmyk = {static_cast<float>(rng.next()), 0.2f, 0.1f, 0};
        art->style.edit().strokePaint = 1;
        art->style.edit().stroke.color.kind = kProcessColor;
        art->style.edit().stroke.color.cmyk = {0, 0, 0, 1};
        art->style.edit().stroke.width = 0.5f;
        art->style.edit().stroke.miterLimit = 4;
        double cx = 50 + rng.next() * 2280, cy = 50 + rng.next() * 1580, r = 5 + rng.next() * 40;
        for (int k = 0; k < kPoints; ++k) {
            double a = 2 * std::numbers::pi * k / kPoints;
            double rr = r * (0.8 + 0.4 * rng.next());
            float x = static_cast<float>(cx + rr * std::cos(a)), y = static_cast<float>(cy + rr * std::sin(a));
            PathSegment s{{x, y}, {x, y}, {x, y}, 1};
            if (k % 2) {  // every other point smooth, with handles along the tangent
                float dx = static_cast<float>(-std::sin(a) * r * 0.02), dy = static_cast<float>(std::cos(a) * r * 0.02);
                s.in = {x - dx, y - dy};
                s.out = {x + dx, y + dy};
                s.corner = 0;
            }
            art->segments.push_back(s);
        }
    }
    return doc;
}

const std::string& mapText() {
    static const std::string text = host::writeSvgString(*makeMap());
    return text;
}

// The map read from a copy of its text made outside the timing (the reader
// parses the text in place and keeps it); null (and the benchmark skipped)
// when it cannot be read.
std::unique_ptr<host::Document> readMap(benchmark::State& state) {
    state.PauseTiming();
    std::string text = mapText();
    state.ResumeTiming();
    std::string error;
    auto doc = host::readSvgString(std::move(text), error);
    if (!doc) state.SkipWithError(error.c_str());
    return doc;
}

// The resident memory before a benchmark starts, with the memory that
// making the map freed handed back to the system, so that the peak over it
// is what the operation takes.
double residentBefore() {
    malloc_trim(0);
    const double resident = bench::ResidentMegabytes();
    bench::ResetPeakMemory();
    return resident;
}

// Peak memory over what the benchmark held before it started, less the
// text itself, in units of the text's size.
double overText(double residentBefore, size_t textBytes) {
    const double text = static_cast<double>(textBytes) / (1 << 20);
    return (bench::PeakMegabytes() - residentBefore - text) / text;
}

void BM_ReadSvg(benchmark::State& state) {
    const std::string& text = mapText();
    const double before = residentBefore();
    size_t points = 0;
    for (auto _ : state) {
        auto doc = readMap(state);
        if (!doc) return;
        points = 0;
        doc->walk([&](host::Art* a) { points += a->segments.size(); });
        benchmark::DoNotOptimize(doc.get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["points"] = static_cast<double>(points);
    state.counters["file_MB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["peak_MB"] = bench::PeakMegabytes();
    state.counters["over_text"] = overText(before, text.size());
}
BENCHMARK(BM_ReadSvg)->Unit(benchmark::kMillisecond);

// The same map styled by a sheet, as exports of drawing programs style
// theirs: every path has two classes, the sheet 40 class rules, type rules
// and rules with descendant and child combinators.
const std::string& styledMapText() {
    static const std::string text = [] {
        std::string sheet = "<style>path{stroke-linejoin:round} g > path.k0{stroke-width:1.5} g path.k1{fill:none}";
        for (int c = 0; c < 40; ++c) sheet += " .c" + std::to_string(c) + "{stroke:#" + std::to_string(100000 + c) + "}";
        sheet += "</style>";
        const std::string& plain = mapText();
        std::string out;
        out.reserve(plain.size() + plain.size() / 20);
        size_t at = 0, n = 0;
        for (size_t next; (next = plain.find("<path ", at)) != std::string::npos; at = next + 6) {
            out.append(plain, at, next + 6 - at);
            out += "class=\"c" + std::to_string(n % 40) + " k" + std::to_string(n % 3) + "\" ";
            ++n;
        }
        out.append(plain, at);
        out.insert(out.find("<g "), sheet);
        return out;
    }();
    return text;
}

// Argument 1: the styled map; 0: the same map without classes and sheet,
// measured the same way for comparison.
void BM_ReadSvgStyled(benchmark::State& state) {
    const std::string& text = state.range(0) ? styledMapText() : mapText();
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
        state.PauseTiming();
        size_t points = 0, wide = 0;
        doc->walk([&](host::Art* a) {
            points += a->segments.size();
            wide += a->style->stroke.width == 1.5f;
        });
        state.counters["points"] = static_cast<double>(points);
        state.counters["paths_k0"] = static_cast<double>(wide);  // what the sheet's child rule reached
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadSvgStyled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same map read from a file, as a command reads it.
void BM_ReadSvgFile(benchmark::State& state) {
    const std::string& text = mapText();
    char path[] = "/tmp/bench_svg_io_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("cannot create a temporary file");
        return;
    }
    std::FILE* f = fdopen(fd, "wb");
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) std::fclose(f);
    if (!written) {
        std::remove(path);
        state.SkipWithError("cannot write the temporary file");
        return;
    }
    const double before = residentBefore();
    for (auto _ : state) {
        std::string error;
        auto doc = host::readSvgFile(path, error);
        if (!doc) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(doc.get());
    }
    std::remove(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["peak_MB"] = bench::PeakMegabytes();
    state.counters["over_text"] = overText(before, text.size());
}
BENCHMARK(BM_ReadSvgFile)->Unit(benchmark::kMillisecond);

void BM_WriteSvg(benchmark::State& state) {
    auto doc = makeMap();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = host::writeSvgString(*doc);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPaths * kPoints);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_WriteSvg)->Unit(benchmark::kMillisecond);

// A map read and saved again as a cartographer's run does: unchanged, and
// with every path moved (every element written anew).
void readWrite(benchmark::State& state, bool change) {
    const std::string& text = mapText();
    size_t points = 0, bytes = 0;
    for (auto _ : state) {
        auto doc = readMap(state);
        if (!doc) return;
        points = 0;
        doc->walk([&](host::Art* a) {
            points += a->segments.size();
            if (change)
                for (PathSegment& s : a->segments)
                    for (FloatPoint* p : {&s.anchor, &s.in, &s.out}) p->x += 1.5f;
        });
        std::string out = host::writeSvgString(*doc);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (text.size() + bytes)));
    state.counters["peak_MB"] = bench::PeakMegabytes();
}

void BM_ReadWriteSvg(benchmark::State& state) { readWrite(state, false); }
BENCHMARK(BM_ReadWriteSvg)->Unit(benchmark::kMillisecond);

void BM_ReadChangeWriteSvg(benchmark::State& state) { readWrite(state, true); }
BENCHMARK(BM_ReadChangeWriteSvg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
