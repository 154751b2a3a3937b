#include "dump_command.h"

#include <ostream>
#include <string>

#include "image/data_directory.h"
#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "marrowby_version.h"
#include "views/hex_text.h"
#include "views/import_rows.h"
#include "views/window_texts.h"

namespace {

const char kUsage[] =
    "usage: marrowby-dump [--json] [--module ROW] FILE...\n"
    "       marrowby-dump --version\n"
    "Writes what the Marrowby windows show for a PE file (file and optional\n"
    "header, section table, data directory, exports, imports and every\n"
    "module's thunks) to standard output, in UTF-8.\n"
    "  --json        one JSON object whose values are the windows' texts\n"
    "  --module ROW  only import module row ROW (from 0) and its whole thunk list\n"
    "  --version     the program's name and version\n"
    "  -h, --help    this text\n"
    "With several files, each dump is headed by a line \"==> FILE <==\", or in\n"
    "JSON the objects, each with a \"file\" member first, form one array; a file\n"
    "that fails is named in its message and the others are still dumped.\n"
    "A PE32+ (64-bit) file is read as the windows read it, at the PE32 offsets;\n"
    "a note on standard error says so.\n"
    "Exit status: 0 done, 1 the file cannot be loaded, 2 not a PE file,\n"
    "3 no such import module row, 64 bad usage, 74 the output cannot be written;\n"
    "with several files, that of the first file that failed.\n";

const char kVersionLine[] = "marrowby-dump " MARROWBY_VERSION_TEXT "\n";

// Options are ASCII: compare unit by unit, whatever the width of PathChar.
bool Is(const PathString& arg, const char* ascii) {
    size_t i = 0;
    for (; ascii[i] != 0; ++i)
        if (i >= arg.size() || arg[i] != static_cast<PathChar>(ascii[i])) return false;
    return i == arg.size();
}

bool ParseRow(const PathString& text, uint32_t* row) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (PathChar c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    *row = static_cast<uint32_t>(value);
    return true;
}

// How one file's dump is framed among the others: nothing for a lone file;
// for several, a heading line (text) or a "file" member and an array (JSON).
struct FileFraming {
    bool several = false;
    bool firstWritten = false;  // an object or block has been written already
};

std::string PathUtf8(const PathString& path) {
#ifdef _WIN32
    return Utf8Of(std::u16string(path.begin(), path.end()));
#else
    return path;  // the bytes as given; the JSON writer replaces what is not UTF-8
#endif
}

// The windows' own messages stand alone for a lone file, as the program shows
// them; with several files they follow the file's name.
void ReportMessage(const FileFraming& framing, const PathString& path, const char16_t* message,
                   std::ostream& err) {
    if (framing.several) err << "marrowby-dump: " << PathUtf8(path) << ": ";
    err << Utf8Of(message) << '\n';
}

// The dump's own notes, which name the file when there are several.
void ReportNote(const FileFraming& framing, const PathString& path, const std::string& note,
                std::ostream& err) {
    err << "marrowby-dump: ";
    if (framing.several) err << PathUtf8(path) << ": ";
    err << note << '\n';
}

// Separates this file's dump from the one before it, once it is sure to be written.
void BeginFile(FileFraming& framing, const DumpArguments& arguments, const PathString& path,
               std::ostream& out) {
    if (framing.several) {
        if (arguments.json)
            out << (framing.firstWritten ? ",\n" : "");
        else
            out << (framing.firstWritten ? "\n" : "") << "==> " << PathUtf8(path) << " <==\n";
    }
    framing.firstWritten = true;
}

// Magic 0x20B: the file's own layout is PE32+, yet every field is read where
// PE32 keeps it, as the windows read it. Without this note a 64-bit file's
// readings (for one, export rows read from code bytes) pass for its tables.
bool IsPe32Plus(const ImageBytes& image) {
    constexpr uint16_t kPe32PlusMagic = 0x20B;
    uint16_t magic = 0;
    const uint8_t* optionalHeader = GetOptionalHeader(image);
    return optionalHeader != nullptr &&
           ReadU16At(image, optionalHeader, offsetof(pe::IMAGE_OPTIONAL_HEADER32, Magic), &magic) &&
           magic == kPe32PlusMagic;
}

int RunOnImage(const ImageBytes& image, const PathString& path, const DumpArguments& arguments,
               size_t thunkRowLimit, FileFraming& framing, std::ostream& out, std::ostream& err) {
    if (IsPe32Plus(image))
        ReportNote(framing, path,
                   "note: a PE32+ (64-bit) file: its fields are shown at the PE32 offsets, "
                   "as the windows show them",
                   err);
    std::string fileName = PathUtf8(path);
    const std::string* label = framing.several ? &fileName : nullptr;
    if (!arguments.oneModule) {
        BeginFile(framing, arguments, path, out);
        DumpResult result = arguments.json ? WriteJsonDump(image, thunkRowLimit, out, label)
                                           : WriteTextDump(image, thunkRowLimit, out);
        if (result.thunksTruncated)
            ReportNote(framing, path, "warning: " + ThunkLimitNote(thunkRowLimit), err);
        return kExitDone;
    }
    if (!HasImportTable(image)) {
        ReportMessage(framing, path, kNoImportTableMessage, err);
        return kExitNoModuleRow;
    }
    RvaTranslator translator = BuildRvaTranslator(image);
    std::vector<ImportModuleRow> modules = BuildImportModuleRows(translator);
    if (arguments.moduleRow >= modules.size()) {
        ReportNote(framing, path,
                   "no module row " + std::to_string(arguments.moduleRow) +
                       ": the import table has " + std::to_string(modules.size()) + " module rows",
                   err);
        return kExitNoModuleRow;
    }
    const ImportModuleRow& module = modules[arguments.moduleRow];
    BeginFile(framing, arguments, path, out);
    if (arguments.json)
        WriteJsonModule(translator, module, out, label);
    else
        WriteTextModule(translator, arguments.moduleRow, module, out);
    return kExitDone;
}

int RunOnFile(const PathString& path, const DumpArguments& arguments, size_t thunkRowLimit,
              FileFraming& framing, std::ostream& out, std::ostream& err) {
    MappedImage image;
    if (!OpenMappedImage(path.c_str(), &image)) {
        ReportMessage(framing, path, kLoadFailedMessage, err);
        return kExitLoadFailed;
    }
    int status = kExitNotPe;
    if (IsPeImage(ImageOf(image)))
        status = RunOnImage(ImageOf(image), path, arguments, thunkRowLimit, framing, out, err);
    else
        ReportMessage(framing, path, kNotPeMessage, err);
    CloseMappedImage(&image);
    return status;
}

int RunOnFiles(const DumpArguments& arguments, size_t thunkRowLimit, std::ostream& out,
               std::ostream& err) {
    FileFraming framing;
    framing.several = arguments.paths.size() > 1;
    // Several JSON dumps form one array, also when some or all files fail, so
    // that a script always reads one JSON value.
    if (framing.several && arguments.json) out << "[\n";
    int status = kExitDone;
    for (const PathString& path : arguments.paths) {
        int fileStatus = RunOnFile(path, arguments, thunkRowLimit, framing, out, err);
        if (status == kExitDone) status = fileStatus;
        if (!out) break;  // the rest could not be written either
    }
    if (framing.several && arguments.json) out << "]\n";
    return status;
}

}  // namespace

bool ParseDumpArguments(const std::vector<PathString>& args, DumpArguments* parsed) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const PathString& arg = args[i];
        if (!optionsEnded && (Is(arg, "-h") || Is(arg, "--help"))) {
            parsed->help = true;
        } else if (!optionsEnded && Is(arg, "--version")) {
            parsed->version = true;
        } else if (!optionsEnded && Is(arg, "--json")) {
            parsed->json = true;
        } else if (!optionsEnded && Is(arg, "--module")) {
            if (parsed->oneModule || i + 1 == args.size() ||
                !ParseRow(args[++i], &parsed->moduleRow))
                return false;
            parsed->oneModule = true;
        } else if (!optionsEnded && Is(arg, "--")) {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            parsed->paths.push_back(arg);
        }
    }
    return !parsed->paths.empty() || parsed->help || parsed->version;
}

int RunDump(const std::vector<PathString>& args, std::ostream& out, std::ostream& err,
            size_t thunkRowLimit) {
    DumpArguments arguments;
    if (!ParseDumpArguments(args, &arguments)) {
        err << kUsage;
        return kExitUsage;
    }
    int status = kExitDone;
    if (arguments.help) {
        out << kUsage;
    } else if (arguments.version) {
        out << kVersionLine;
    } else {
        status = RunOnFiles(arguments, thunkRowLimit, out, err);
    }
    if (!out.flush()) {
        err << "marrowby-dump: the output cannot be written\n";
        return kExitWriteFailed;
    }
    return status;
}
