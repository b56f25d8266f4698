// The special move on a generated map sheet, in-process against the host
// library: 1,000 selected paths of 100 anchors each (100,000 selected
// anchors) over a sheet of about 100 x 100 cm, dragged in 20 events. Each
// event does what the tool's drag handler does: the undo back to the artwork
// at the press (a copy of the sheet's artwork), then the whole move from the
// press point with the fall-off, every selected segment read and written,
// and its message-log entry.
#include "bench_support.hpp"
#include "fennick.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using bench::Corner;
using bench::Sequence;

constexpr uint32_t kSeed = 1234u;
constexpr float kMm = 2.834647f;

std::unique_ptr<host::Document> Sheet(int paths, int anchors) {
    Sequence random(kSeed);
    auto doc = std::make_unique<host::Document>();
    host::Layer* layer = doc->layers.front().get();
    for (int p = 0; p < paths; ++p) {
        host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
        art->attrs = kArtSelected;
        float x = 1000.0f * kMm * random.next();
        float y = 1000.0f * kMm * random.next();
        for (int k = 0; k < anchors; ++k) {
            art->segments.push_back(Corner(x, y));
            x += (2.0f * random.next() - 1.0f) * 2.0f * kMm;
            y += (2.0f * random.next() - 1.0f) * 2.0f * kMm;
        }
    }
    return doc;
}

// Arguments: paths, anchors per path, drag events.
void BM_SpecialMoveDrag(benchmark::State& state) {
    const int paths = static_cast<int>(state.range(0));
    const int anchors = static_cast<int>(state.range(1));
    const int events = static_cast<int>(state.range(2));
    host::Host host;
    const bench::SuiteScope suites(host, shell::kFennickSuiteTable);
    const FloatPoint press{500.0f * kMm, 500.0f * kMm};
    fennick::MoveCount count;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(Sheet(paths, anchors));
        host.beginUndoableAction();
        state.ResumeTiming();
        for (int e = 1; e <= events; ++e) {
            sUndo->UndoChanges();
            const FloatPoint drag{press.x + static_cast<float>(e), press.y + static_cast<float>(e) / 2};
            fennick::SpecialMove(press, drag, &count);
        }
        state.PauseTiming();
        host.forgetUndo();
        host.setDocument(nullptr);
        state.ResumeTiming();
    }
    state.counters["anchors"] = count.segments;
    state.SetItemsProcessed(state.iterations() * events * static_cast<int64_t>(paths) * anchors);
}
BENCHMARK(BM_SpecialMoveDrag)->Args({1000, 100, 20})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
