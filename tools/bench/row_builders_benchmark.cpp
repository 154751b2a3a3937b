// marrowby_row_benchmarks [benchmark flags] [--synthetic-only] [PATH | @LIST]...
// Times every row builder the windows use: on large synthetic images at three
// sizes (so the growth with the table size shows), and on the PE files under
// each PATH or named one per line in LIST (default: the Wine DLLs), as the
// total over all of them.
// Each result carries "rows" (rows built per run) and "per_row" (time per row).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bench_images.h"
#include "image/data_directory.h"
#include "image/mapped_image.h"
#include "image/pe_headers.h"
#include "image/rva_translator.h"
#include "image/section_table.h"
#include "support/row_lists.h"
#include "views/data_directory_rows.h"
#include "views/export_rows.h"
#include "views/main_rows.h"
#include "views/import_rows.h"
#include "views/section_rows.h"

namespace {

namespace fs = std::filesystem;

// With the largest module count this makes 5000 * 100 = 500000 thunk rows in one image.
constexpr uint32_t kThunksPerModule = 100;
constexpr uint32_t kLargestModuleCount = 5000;
const char* const kDefaultRealFiles = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows";

// ---- Synthetic images, built once per kind and size -------------------------

enum class Kind { kManyExports, kManySections, kManyModules, kOneLongModule };

// Returns the cached image for this kind and size, building it on first use. The library may call
// a benchmark function several times while it settles the iteration count, and several cases share
// a kind, so without the cache the large images would be built over and over. References stay
// valid as more images are added, because std::map does not move its nodes. There is no lock, so
// benchmarks that use it must not run on several threads.
const PeBuilder& SyntheticImage(Kind kind, uint32_t size) {
    static std::map<std::pair<Kind, uint32_t>, PeBuilder> built;
    auto found = built.find({kind, size});
    if (found != built.end()) return found->second;
    PeBuilder pe;
    switch (kind) {
        case Kind::kManyExports:
            pe = ManyExportsImage(size);
            break;
        case Kind::kManySections:
            pe = ManySectionsImage(size);
            break;
        case Kind::kManyModules:
            pe = ManyImportsImage(size, kThunksPerModule);
            break;
        case Kind::kOneLongModule:
            pe = ManyImportsImage(1, size);
            break;
    }
    return built.emplace(std::make_pair(kind, size), std::move(pe)).first->second;
}

// A builder run over one image; returns the rows it built.
using RowBuilder = std::function<size_t(const ImageBytes&)>;

// Takes the rows of one iteration, not of the whole run: the library multiplies by the iterations,
// divides by the time and inverts the result. For example, 1000 rows over 10 iterations in 0.02 s
// give 0.02 / 10000, or 2 us per row.
void SetRowCounters(benchmark::State& state, size_t rows) {
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["per_row"] = benchmark::Counter(
        static_cast<double>(rows),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The image is fetched before the loop, so building it is not timed. Whatever the row builder
// does, MakePeImage included, is.
void RunSynthetic(benchmark::State& state, Kind kind, const RowBuilder& build) {
    uint32_t size = static_cast<uint32_t>(state.range(0));
    ImageBytes image = ImageOf(SyntheticImage(kind, size));
    size_t rows = 0;
    for (auto _ : state) {
        rows = build(image);
        benchmark::ClobberMemory();
    }
    // The growth is fitted against the size parameter, not the row count. For many modules that is
    // the number of modules, and the rows are 100 times as many, which leaves a linear fit linear.
    state.SetComplexityN(size);
    SetRowCounters(state, rows);
}

// ---- The builders, each as the window (or the dump) calls it ---------------

size_t SectionRows(const ImageBytes& image) {
    std::vector<SectionRow> rows = BuildSectionRows(MakePeImage(image));
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

// Both groups of texts come from one PeImage, so the cost of making it is counted once.
size_t HeaderSummaryTexts(const ImageBytes& image) {
    PeImage value = MakePeImage(image);
    std::vector<std::u16string> file = FileHeaderTexts(value);
    std::vector<std::u16string> optional = OptionalHeaderTexts(value);
    benchmark::DoNotOptimize(file.data());
    benchmark::DoNotOptimize(optional.data());
    return file.size() + optional.size();
}

// The data directory window: its 32 texts and the two buttons' checks.
size_t DataDirectoryFields(const ImageBytes& image) {
    PeImage value = MakePeImage(image);
    std::vector<EntryTexts> texts = DataDirectoryEntryTexts(value);
    bool exports = HasExportTable(value), imports = HasImportTable(value);
    benchmark::DoNotOptimize(texts.data());
    benchmark::DoNotOptimize(exports);
    benchmark::DoNotOptimize(imports);
    // Two texts for each directory entry. The number is the same for every image, so per_row here
    // is the time of the whole call divided by a constant.
    return 2 * pe::kDirectoryEntryCount;
}

// Without an export table the texts are still built and timed but count as no rows, so over real
// files such images add time without adding rows.
size_t ExportHeaderTexts(const ImageBytes& image) {
    PeImage value = MakePeImage(image);
    std::vector<std::u16string> texts = ExportFieldTexts(value);
    benchmark::DoNotOptimize(texts.data());
    return HasExportTable(value) ? kExportFieldCount : 0;
}

// As the export window fills its list: one callback per row.
size_t ExportRows(const ImageBytes& image) {
    size_t rows = 0, units = 0;
    // Summing the text lengths gives the callback a result that depends on every text, and
    // DoNotOptimize below keeps that sum from being discarded.
    ForEachExportRow(MakePeImage(image), [&](const ExportRow& row) {
        ++rows;
        for (const std::u16string& text : row.texts) units += text.size();
    });
    benchmark::DoNotOptimize(units);
    return rows;
}

size_t ImportModuleRows(const ImageBytes& image) {
    std::vector<ImportModuleRow> rows = BuildImportModuleRows(MakePeImage(image));
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

// As the import window rebuilds its thunk list once for every module row,
// each time from the row number alone, with the value it made when it opened.
size_t ThunkRowsModuleByModule(const ImageBytes& image) {
    PeImage value = MakePeImage(image);
    // The module list is built just for its length, and that work is part of the measured time.
    size_t modules = BuildImportModuleRows(value).size();
    size_t rows = 0;
    for (size_t m = 0; m < modules; ++m) {
        std::vector<ThunkRow> thunks = BuildThunkRows(value, static_cast<uint32_t>(m));
        benchmark::DoNotOptimize(thunks.data());
        rows += thunks.size();
    }
    return rows;
}

// As a dump of every module's thunks goes: one value for all modules, one
// list reused from module to module.
size_t ThunkRowsSharedTranslator(const ImageBytes& image) {
    PeImage value = MakePeImage(image);
    std::vector<ThunkRow> thunks;
    size_t rows = 0;
    for (const ImportModuleRow& module : BuildImportModuleRows(value)) {
        // AppendThunkRows adds to the end, so without the clear earlier modules would be counted
        // again: 100, 200, 300 rows instead of 100 for each. Clearing keeps the capacity, which
        // spares an allocation for most modules of equal length.
        thunks.clear();
        // SIZE_MAX as the row limit means that the limit cuts nothing off.
        AppendThunkRows(value, module.descriptor, SIZE_MAX, &thunks);
        benchmark::DoNotOptimize(thunks.data());
        rows += thunks.size();
    }
    return rows;
}

// Meant for the image with one long module, where module 0 holds all the thunks and the row count
// equals the size parameter.
size_t FirstModuleThunkRows(const ImageBytes& image) {
    std::vector<ThunkRow> thunks = BuildThunkRows(MakePeImage(image), 0);
    benchmark::DoNotOptimize(thunks.data());
    return thunks.size();
}

// The index built, then every section's first RVA translated through it.
size_t TranslateEverySection(const ImageBytes& image) {
    SectionTable table = GetSectionTable(image, GetFileHeader(image));
    RvaTranslator translator = BuildRvaTranslator(image, table);
    size_t found = 0;
    for (const SectionRange& range : ReadSectionRanges(image, table)) {
        if (TranslateRva(translator, static_cast<uint32_t>(range.virtualAddress)) != nullptr)
            ++found;
    }
    benchmark::DoNotOptimize(found);
    // Returns the number of headers rather than the number found, so per_row is the time per
    // section even when some first RVA does not translate.
    return table.count;
}

// One benchmark to register: each entry of sizes becomes a separate run and reaches SyntheticImage
// together with kind. The part of the name after the slash says what the size counts.
struct SyntheticCase {
    const char* name;
    Kind kind;
    RowBuilder build;
    std::vector<int64_t> sizes;
};

void RegisterSynthetic() {
    // The steps are 65535 / 4 + 1 = 16384, 65535 / 2 + 1 = 32768 and 65535. The + 1 makes up for
    // the integer division, so the sizes double almost exactly.
    const std::vector<int64_t> sectionSizes = {kLargestCount / 4 + 1, kLargestCount / 2 + 1,
                                               kLargestCount};
    const std::vector<int64_t> moduleSizes = {kLargestModuleCount / 4, kLargestModuleCount / 2,
                                              kLargestModuleCount};
    const std::vector<SyntheticCase> cases = {
        {"HeaderSummary/sections", Kind::kManySections, HeaderSummaryTexts, sectionSizes},
        {"SectionRows/sections", Kind::kManySections, SectionRows, sectionSizes},
        {"RvaTranslator/sections", Kind::kManySections, TranslateEverySection, sectionSizes},
        {"DataDirectory/sections", Kind::kManySections, DataDirectoryFields, sectionSizes},
        {"ExportHeader/sections", Kind::kManySections, ExportHeaderTexts, sectionSizes},
        {"ExportRows/exports", Kind::kManyExports, ExportRows, sectionSizes},
        {"ExportRows/sections", Kind::kManySections, ExportRows, sectionSizes},
        {"ImportModuleRows/modules", Kind::kManyModules, ImportModuleRows, moduleSizes},
        {"ThunkRowsEachModule/modules", Kind::kManyModules, ThunkRowsModuleByModule, moduleSizes},
        {"ThunkRowsSharedIndex/modules", Kind::kManyModules, ThunkRowsSharedTranslator,
         moduleSizes},
        {"ThunkRowsOneModule/thunks", Kind::kOneLongModule, FirstModuleThunkRows, sectionSizes},
    };
    for (const SyntheticCase& c : cases) {
        // The case is captured by value because the list is local and gone by the time the
        // benchmarks run.
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
            c.name, [c](benchmark::State& state) { RunSynthetic(state, c.kind, c.build); });
        for (int64_t size : c.sizes) b->Arg(size);
        b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
    }
}

// ---- Real files -----------------------------------------------------------

struct LoadedFiles {
    // Holds open mappings that nothing here releases by itself; main closes each one after the
    // benchmarks have run.
    std::vector<MappedImage> images;
    uint64_t bytes = 0;
};

// Adds the files that root stands for. An @LIST contributes its non-empty lines as they are, so a
// directory or another @LIST named inside it is not expanded. A root that does not exist adds
// nothing, because the error code overloads report the failure without throwing.
void CollectFiles(const std::string& root, std::vector<std::string>* paths) {
    if (!root.empty() && root[0] == '@') {
        std::ifstream list(root.substr(1));
        for (std::string line; std::getline(list, line);)
            if (!line.empty()) paths->push_back(line);
        return;
    }
    std::error_code error;
    if (fs::is_regular_file(root, error)) {
        paths->push_back(root);
        return;
    }
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, error),
         end;
         it != end; it.increment(error)) {
        if (error) break;
        // is_regular_file follows links, so the second test is what leaves out linked files, which
        // could otherwise be counted twice.
        if (it->is_regular_file(error) && !it->is_symlink(error))
            paths->push_back(it->path().string());
    }
}

LoadedFiles LoadPeFiles(const std::vector<std::string>& roots) {
    std::vector<std::string> paths;
    for (const std::string& root : roots) CollectFiles(root, &paths);
    // Directory iteration has no specified order; sorting makes runs visit the files in the same
    // order. Duplicates are kept, so a path given twice counts twice.
    std::sort(paths.begin(), paths.end());
    LoadedFiles files;
    for (const std::string& path : paths) {
        MappedImage image;
        if (!OpenMappedImage(path.c_str(), &image)) continue;
        // A file that is not a PE image is closed here because it does not enter the list that
        // main closes later. Files that cannot be opened are passed over silently.
        if (!IsPeImage(ImageOf(image))) {
            CloseMappedImage(&image);
            continue;
        }
        files.bytes += image.length;
        files.images.push_back(image);
    }
    return files;
}

// The benchmarks keep a reference to files, so it must outlive the run and its mappings must stay
// open until then.
void RegisterRealFiles(const LoadedFiles& files) {
    const std::vector<std::pair<const char*, RowBuilder>> builders = {
        {"RealFiles/HeaderSummary", HeaderSummaryTexts},
        {"RealFiles/SectionRows", SectionRows},
        {"RealFiles/DataDirectory", DataDirectoryFields},
        {"RealFiles/ExportHeader", ExportHeaderTexts},
        {"RealFiles/ExportRows", ExportRows},
        {"RealFiles/ImportModuleRows", ImportModuleRows},
        {"RealFiles/ThunkRowsEachModule", ThunkRowsModuleByModule},
    };
    for (const auto& [name, build] : builders) {
        // The builder is copied into the lambda because the local list ends with this function.
        // The explicit build = build is needed since capturing a structured binding directly is
        // not allowed before C++20.
        benchmark::RegisterBenchmark(name, [&files, build = build](benchmark::State& state) {
            size_t rows = 0;
            for (auto _ : state) {
                // Starting from zero in each iteration makes rows the total of one pass over the
                // files, as SetRowCounters expects.
                rows = 0;
                for (const MappedImage& image : files.images) rows += build(ImageOf(image));
            }
            SetRowCounters(state, rows);
            state.counters["files"] = static_cast<double>(files.images.size());
        })->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Initialize takes the flags it knows out of argv and lowers argc, so it has to run before the
    // loop below, which treats every other argument except --synthetic-only as a path.
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> roots;
    bool syntheticOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--synthetic-only")
            syntheticOnly = true;
        else
            roots.push_back(arg);
    }
    // The default is used when no path was given and the directory exists. With --synthetic-only
    // it may still be added here, but it is not loaded.
    if (roots.empty() && fs::exists(kDefaultRealFiles)) roots.push_back(kDefaultRealFiles);

    RegisterSynthetic();
    LoadedFiles files;
    if (!syntheticOnly && !roots.empty()) {
        files = LoadPeFiles(roots);
        // Goes to stderr to stay out of the benchmark report on stdout.
        std::fprintf(stderr, "real files: %zu PE files, %llu bytes\n", files.images.size(),
                     static_cast<unsigned long long>(files.bytes));
        // With no files loaded, the real-file benchmarks would have zero rows to divide by, so
        // they are not registered.
        if (!files.images.empty()) RegisterRealFiles(files);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The mappings are closed after the run because the registered benchmarks read them until
    // then.
    for (MappedImage& image : files.images) CloseMappedImage(&image);
    return 0;
}
