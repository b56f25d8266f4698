// The statistic data file at its largest: 9,998 locations of 250 values
// (24 MB of text) read into a location table, and the table written back as
// a file (31 MB, six decimals). Each reports the process's peak resident
// memory and what the operation added to what the benchmark held before it
// (run them one at a time with --benchmark_filter for separate figures).
//
// BM_ImportLinesAboveTheData imports, through the host's message log, a
// table of 8 places below 12,500 to 100,000 lines that are no data (a name
// and two numbers each, 2.3 MB at the most): each is checked once and the
// warning names twenty of them, so the time grows with the lines.
//
// BM_OrderBy* compare the table's ordering by total (a sort) with the plain
// selection it replaces, which takes the largest remaining total n times.
#include "bench_support.hpp"
#include "peak_memory.hpp"
#include "statistic_file.hpp"
#include "statistic_reader.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLocations = 9998;
constexpr int kValues = 250;

// Names, X and Y on a grid of 250 m, values with up to three decimals.
const std::string& File() {
    static const std::string text = [] {
        bench::Sequence random(1848);
        std::string t;
        for (int i = 0; i < kLocations; ++i) {
            t += "Gemeinde " + std::to_string(i + 1) + "\t" + std::to_string(3500000 + (i % 100) * 250) + "\t" +
                 std::to_string(5800000 + (i / 100) * 250);
            for (int v = 0; v < kValues; ++v) {
                const uint32_t draw = random.bits();
                t += "\t" + std::to_string(draw * 3) + "." + std::to_string(draw % 1000);
            }
            t += "\r\n";
        }
        return t;
    }();
    return text;
}

void BM_ReadStatisticData(benchmark::State& state) {
    const std::string& bytes = File();
    bench::ResetPeakMemory();
    const double before = bench::ResidentMegabytes();
    int32_t locations = 0;
    for (auto _ : state) {
        const quenlor::StatisticReadResult r = quenlor::ReadStatisticData(bytes);
        if (r.error != 0) {
            state.SkipWithError("the generated file does not read");
            return;
        }
        locations = r.table->LocationCount();
        benchmark::DoNotOptimize(r.table.get());
    }
    state.counters["locations"] = locations;
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
    state.counters["peak_MB"] = bench::PeakMegabytes();
    state.counters["added_MB"] = bench::PeakMegabytes() - before;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadStatisticData)->Unit(benchmark::kMillisecond);

// The whole export in-process: markers of the selected groups (none), the
// file beside the target renamed into place, the message-log entry.
void BM_WriteStatisticData(benchmark::State& state) {
    quenlor::StatisticReadResult r = quenlor::ReadStatisticData(File());
    if (r.error != 0) {
        state.SkipWithError("the generated file does not read");
        return;
    }
    host::Host host;
    host.setDocument(std::make_unique<host::Document>());
    const bench::SuiteScope suites(host, shell::kQuenlorTaviroSuiteTable);
    const std::string path = (std::filesystem::temp_directory_path() / "bench_quenlor_export.vro").string();
    bench::ResetPeakMemory();
    const double before = bench::ResidentMegabytes();
    for (auto _ : state) {
        if (quenlor::WriteStatisticData(*r.table, path.c_str()) != kNoErr) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.counters["peak_MB"] = bench::PeakMegabytes();
    state.counters["added_MB"] = bench::PeakMegabytes() - before;
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteStatisticData)->Unit(benchmark::kMillisecond);

// The import of a table below `lines` lines that are no data, in a fresh
// document each time (the log entry of one import per document).
void BM_ImportLinesAboveTheData(benchmark::State& state) {
    const auto lines = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Zeile" + std::to_string(i) + "\t" + std::to_string(i) + "\t7\n";
    for (int i = 0; i < 8; ++i)
        text += "Ort" + std::to_string(i) + "\t" + std::to_string(3502930 + i * 250) + "\t5411488\t412\t188\t245\n";
    const std::string path = (std::filesystem::temp_directory_path() / "bench_quenlor_above.vro").string();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    host::Host host;
    const bench::SuiteScope suites(host, shell::kQuenlorTaviroSuiteTable);
    int32_t locations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(std::make_unique<host::Document>());
        state.ResumeTiming();
        std::unique_ptr<quenlor::LocationTable> table;
        if (quenlor::ImportStatisticFile(path.c_str(), kFileFormatPlace, table) != kNoErr || !table) {
            state.SkipWithError("the table does not read");
            return;
        }
        locations = table->LocationCount();
    }
    state.counters["lines_above"] = lines;
    state.counters["locations"] = locations;
    state.counters["file_MB"] = static_cast<double>(text.size()) / (1 << 20);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ImportLinesAboveTheData)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

std::vector<double> Totals() {
    bench::Sequence random(7);
    std::vector<double> totals;
    for (int i = 0; i < kLocations; ++i) totals.push_back(static_cast<double>(random.next(500)));
    return totals;
}

void BM_OrderByTotal(benchmark::State& state) {
    const std::vector<double> totals = Totals();
    for (auto _ : state) benchmark::DoNotOptimize(quenlor::OrderByTotal(totals).data());
}
BENCHMARK(BM_OrderByTotal)->Unit(benchmark::kMillisecond);

void BM_OrderBySelection(benchmark::State& state) {
    const std::vector<double> totals = Totals();
    for (auto _ : state) {
        std::vector<bool> used(totals.size(), false);
        std::vector<std::size_t> order;
        for (std::size_t k = 0; k < totals.size(); ++k) {
            std::size_t best = totals.size();
            for (std::size_t i = 0; i < totals.size(); ++i)
                if (!used[i] && (best == totals.size() || totals[i] >= totals[best])) best = i;
            used[best] = true;
            order.push_back(best);
        }
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_OrderBySelection)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
