// Change Names on a generated map sheet: 100,000 selected paths with
// street-like names and rename tables of 100 to 99,999 rules.
//
// BM_FirstMatch* compare the two ways to the same answer (the first rule in
// table order whose old text occurs in the name): the automaton the module
// uses, whose cost does not grow with the number of rules, and trying the
// rules one after the other, which grows with it.
// BM_ChangeNames runs the whole operation in-process against the host
// library (host calls, renaming, selection, log).
#include "bench_support.hpp"
#include "peak_memory.hpp"
#include "taviro.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kNames = 100000;

using bench::Sequence;

// The generator seeds of the names and of the rename tables.
constexpr uint32_t kNameSeed = 4711, kTableSeed = 815;

// Words of syllables from one list, so that names and rules meet: names of
// two to four syllables, old texts of three to five (most names match no
// rule, the case in which trying the rules one by one costs most).
std::string Word(Sequence& random, uint32_t fewest) {
    static const char* const kSyllables[] = {"Lin", "den", "au", "Birk", "hain", "Kirch", "bach", "See", "wal",
                                             "Tann", "feld", "Ho", "hen", "Mühl", "gra", "ben", "Er", "len",
                                             "Rot", "berg", "weg", "stra", "sse", "gas", "dorf", "heim"};
    std::string word;
    const uint32_t syllables = fewest + random.next(3);
    for (uint32_t i = 0; i < syllables; ++i) word += kSyllables[random.next(26)];
    return word;
}

std::string Table(int rules) {
    Sequence random(kTableSeed);
    std::string bytes;
    for (int i = 0; i < rules; ++i) bytes += Word(random, 3) + "\t" + Word(random, 2) + "\r\n";
    // The module reads Windows-1252: the generator writes UTF-8, so turn ü into 0xFC.
    std::string windows1252;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\xC3' && i + 1 < bytes.size() && bytes[i + 1] == '\xBC') {
            windows1252 += '\xFC';
            ++i;
        } else {
            windows1252 += bytes[i];
        }
    }
    return windows1252;
}

std::vector<std::u16string> Names() {
    Sequence random(kNameSeed);
    std::vector<std::u16string> names;
    names.reserve(kNames);
    for (int i = 0; i < kNames; ++i) {
        std::string name = Word(random, 2) + " " + std::to_string(random.next(500));
        std::u16string units;
        for (size_t k = 0; k < name.size(); ++k) {
            if (name[k] == '\xC3' && k + 1 < name.size() && name[k + 1] == '\xBC') {
                units += u'ü';
                ++k;
            } else {
                units += static_cast<char16_t>(static_cast<unsigned char>(name[k]));
            }
        }
        names.push_back(std::move(units));
    }
    return names;
}

void BM_FirstMatchAutomaton(benchmark::State& state) {
    const taviro::RenameTable table = taviro::RenameTable::Read(Table(static_cast<int>(state.range(0))));
    const std::vector<std::u16string> names = Names();
    int64_t matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const auto& name : names) matched += table.FirstMatch(name) >= 0;
        benchmark::DoNotOptimize(matched);
    }
    state.counters["matched"] = static_cast<double>(matched);
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_FirstMatchAutomaton)->Arg(100)->Arg(1000)->Arg(10000)->Arg(99999)->Unit(benchmark::kMillisecond);

// The rules one after the other, on the first hundredth of the names;
// compare the names per second.
void BM_FirstMatchRuleByRule(benchmark::State& state) {
    const taviro::RenameTable table = taviro::RenameTable::Read(Table(static_cast<int>(state.range(0))));
    const std::vector<std::u16string> names = Names();
    int64_t matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (int i = 0; i < kNames / 100; ++i) matched += table.FirstMatchByScan(names[static_cast<size_t>(i)]) >= 0;
        benchmark::DoNotOptimize(matched);
    }
    state.counters["matched"] = static_cast<double>(matched);
    state.SetItemsProcessed(state.iterations() * (kNames / 100));
}
BENCHMARK(BM_FirstMatchRuleByRule)->Arg(100)->Arg(1000)->Arg(10000)->Arg(99999)->Unit(benchmark::kMillisecond);

void BM_ReadTable(benchmark::State& state) {
    const std::string bytes = Table(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(taviro::RenameTable::Read(bytes).StoredCount());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadTable)->Arg(99999)->Unit(benchmark::kMillisecond);

// The largest table the format holds: 99,999 rules of two 255-character
// words (51 MB), read and its matcher built; with the peak resident memory
// (run alone with --benchmark_filter=BM_ReadFullTable for the table's own peak).
void BM_ReadFullTable(benchmark::State& state) {
    Sequence random(kTableSeed);
    std::string bytes;
    bytes.reserve(size_t{99999} * 513);
    for (int i = 0; i < 99999; ++i) {
        for (int side = 0; side < 2; ++side) {
            for (int k = 0; k < 255; ++k) bytes += static_cast<char>('a' + random.next(26));
            bytes += side == 0 ? '\t' : '\n';
        }
    }
    bench::ResetPeakMemory();
    for (auto _ : state) benchmark::DoNotOptimize(taviro::RenameTable::Read(bytes).StoredCount());
    state.counters["peak_MB"] = bench::PeakMegabytes();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadFullTable)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChangeNames(benchmark::State& state) {
    const taviro::RenameTable table = taviro::RenameTable::Read(Table(static_cast<int>(state.range(0))));
    Sequence random(kNameSeed);
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i) names.push_back(Word(random, 2) + " " + std::to_string(random.next(500)));

    host::Host host;
    const bench::SuiteScope suites(host, shell::kQuenlorTaviroSuiteTable);
    taviro::ChangeNamesCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Layer* roads = doc->layers.front().get();
        roads->title = "Straßen";
        host::Layer* references = doc->insertLayer(roads, kPlaceAbove, "VRO_SYMBOL_REFERENCES");
        doc->appendChild(references->root.get(), kGroupArt)->name = "SYMBOL_1";
        for (int i = 0; i < kNames; ++i) {
            host::Art* art = doc->appendChild(roads->root.get(), kPathArt);
            art->name = names[static_cast<size_t>(i)];
            art->attrs = kArtSelected;
            art->segments = {PathSegment{{0, 0}, {0, 0}, {0, 0}, 1}, PathSegment{{10, 0}, {10, 0}, {10, 0}, 1}};
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        taviro::ChangeNames(&table, &counts);
    }
    state.counters["renamed"] = counts.renamed;
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_ChangeNames)->Arg(1000)->Arg(99999)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
