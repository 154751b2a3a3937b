// How long the export rows take for the largest tables a file can name:
// 65,535 functions, every one named, with the ordinal table in reverse (the
// worst order for a first-match scan), optionally behind 65,534 other
// sections that every RVA translation has to pass.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "image/pe_image.h"
#include "image/rva_translator.h"
#include "support/export_fixture.h"
#include "views/export_rows.h"

namespace {

void RowsOfManyNamedFunctions(benchmark::State& state) {
    uint32_t functions = static_cast<uint32_t>(state.range(0));
    uint32_t sectionsBefore = static_cast<uint32_t>(state.range(1));
    ExportImage image = MakeExportImage(ManyNamedFunctionsInReverse(functions), sectionsBefore);
    ImageBytes bytes = ImageOf(image.pe);
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<ExportRow> built = BuildExportRows(MakePeImage(bytes));
        rows = built.size();
        benchmark::DoNotOptimize(built.data());
    }
    if (rows != functions) state.SkipWithError("wrong row count");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * functions);
    // Seconds per row, shown with its unit (e.g. "120ns").
    state.counters["per_row"] = benchmark::Counter(
        functions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The window's way: rows streamed to a callback, nothing kept.
void StreamedRowsOfManyNamedFunctions(benchmark::State& state) {
    uint32_t functions = static_cast<uint32_t>(state.range(0));
    ExportImage image = MakeExportImage(ManyNamedFunctionsInReverse(functions));
    ImageBytes bytes = ImageOf(image.pe);
    for (auto _ : state) {
        size_t rows = 0;
        ForEachExportRow(MakePeImage(bytes),
                         [&rows](const ExportRow& row) { rows += row.texts[2].size() != 0; });
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * functions);
}

// The part of a fill that grows with the sections rather than the functions.
void TranslatorOfManySections(benchmark::State& state) {
    ExportImage image =
        MakeExportImage(ManyNamedFunctionsInReverse(1), static_cast<uint32_t>(state.range(0)));
    ImageBytes bytes = ImageOf(image.pe);
    for (auto _ : state) benchmark::DoNotOptimize(BuildRvaTranslator(bytes).segments.size());
}

}  // namespace

// Sizes double: time per row stays flat when the work grows linearly.
BENCHMARK(RowsOfManyNamedFunctions)
    ->Args({16384, 0})
    ->Args({32768, 0})
    ->Args({65535, 0})
    ->Args({16384, 65534})
    ->Args({65535, 65534})
    ->ArgNames({"functions", "sections_before"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StreamedRowsOfManyNamedFunctions)
    ->Arg(16384)
    ->Arg(65535)
    ->ArgName("functions")
    ->Unit(benchmark::kMillisecond);

BENCHMARK(TranslatorOfManySections)
    ->Arg(65534)
    ->ArgName("sections_before")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
