#include "dump_command.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#ifndef _WIN32
#include "dump_spool.h"
#endif
#include "image/data_directory.h"
#include "image/pe_headers.h"
#include "marrowby_version.h"
#include "views/hex_text.h"
#include "views/import_rows.h"
#include "views/window_texts.h"

void (*g_DumpFileLoaded)(const PathString& path) = nullptr;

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
    "FILE - reads a PE file from standard input.\n"
    "Exit status: 0 done, 1 the file cannot be loaded, 2 not a PE file,\n"
    "3 no such import module row, 64 bad usage, 74 the output cannot be written,\n"
    "75 the file changed while it was being read (its dump is left out);\n"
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
                   std::string& err) {
    if (framing.several) err += "marrowby-dump: " + PathUtf8(path) + ": ";
    err += Utf8Of(message) + '\n';
}

// The dump's own notes, which name the file when there are several.
void ReportNote(const FileFraming& framing, const PathString& path, const std::string& note,
                std::string& err) {
    err += "marrowby-dump: ";
    if (framing.several) err += PathUtf8(path) + ": ";
    err += note + '\n';
}

// Separates this file's dump from the one before it, once it is sure to be written.
void BeginFile(FileFraming& framing, const DumpArguments& arguments, const PathString& path,
               ByteTarget& out) {
    if (framing.several) {
        if (arguments.json)
            WriteBytes(out, framing.firstWritten ? ",\n" : "");
        else
            WriteBytes(out, (framing.firstWritten ? "\n==> " : "==> ") + PathUtf8(path) + " <==\n");
    }
    framing.firstWritten = true;
}

// Module row `row` of the import table, found without holding the others;
// false when there is none, with the number of rows in `count`.
bool FindModuleRow(const PeImage& image, uint32_t row, ImportModuleRow* found, size_t* count) {
    *count = 0;
    ForEachImportModuleRow(image, [&](const ImportModuleRow& module) {
        if ((*count)++ == row) *found = module;
    });
    return row < *count;
}

// Magic 0x20B: the file's own layout is PE32+, yet every field is read where
// PE32 keeps it, as the windows read it. Without the note on it a 64-bit
// file's readings (for one, export rows read from code bytes) pass for its
// tables.
int RunOnImage(const PeImage& image, const PathString& path, const DumpArguments& arguments,
               size_t thunkRowLimit, FileFraming& framing, ByteTarget& out, std::string& err) {
    if (HasPe32PlusMagic(image))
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
    if (GetImportDescriptors(image) == nullptr) {
        ReportMessage(framing, path, kNoImportTableMessage, err);
        return kExitNoModuleRow;
    }
    ImportModuleRow module;
    size_t count = 0;
    if (!FindModuleRow(image, arguments.moduleRow, &module, &count)) {
        ReportNote(framing, path,
                   "no module row " + std::to_string(arguments.moduleRow) +
                       ": the import table has " + std::to_string(count) + " module rows",
                   err);
        return kExitNoModuleRow;
    }
    BeginFile(framing, arguments, path, out);
    if (arguments.json)
        WriteJsonModule(image, module, out, label);
    else
        WriteTextModule(image, arguments.moduleRow, module, out);
    return kExitDone;
}

// A file to dump: opened by name and mapped, or read whole from standard
// input ("-").
struct LoadedFile {
    MappedImage mapped;
    std::vector<uint8_t> bytes;
    ImageBytes image;
};

bool IsStandardInput(const PathString& path) {
    return path.size() == 1 && path[0] == '-';
}

bool LoadFile(const PathString& path, const ByteSource* in, LoadedFile* file) {
    if (IsStandardInput(path)) {
        if (in == nullptr || !in->readAll(in->from, &file->bytes) || file->bytes.empty())
            return false;
        file->image = {file->bytes.data(), file->bytes.size()};
        return true;
    }
    if (!OpenMappedImage(path.c_str(), &file->mapped)) return false;
    file->image = ImageOf(file->mapped);
    return true;
}

// Where each file's dump waits until the file is known not to have changed
// while it was read. On Windows a mapped file cannot change: the dump goes
// straight to the output there.
struct FileOutput {
    ByteTarget* out = nullptr;
#ifndef _WIN32
    DumpSpool* spool = nullptr;
#endif
};

int RunOnFile(const PathString& path, const DumpArguments& arguments, size_t thunkRowLimit,
              FileFraming& framing, const ByteSource* in, const FileOutput& output,
              ByteTarget& err) {
    LoadedFile file;
    if (!LoadFile(path, in, &file)) {
        std::string message;
        ReportMessage(framing, path, kLoadFailedMessage, message);
        WriteBytes(err, message);
        return kExitLoadFailed;
    }
    if (g_DumpFileLoaded != nullptr) g_DumpFileLoaded(path);
    // Nothing made from the file is let out before the file is known not to
    // have changed meanwhile: neither the dump nor the messages about it.
    ByteTarget* fileOut = output.out;
#ifndef _WIN32
    ByteTarget held = SpoolTarget(*output.spool);
    if (file.mapped.pBase != nullptr) fileOut = &held;
#endif
    std::string notes;
    FileFraming after = framing;
    int status = kExitNotPe;
    if (IsPeImage(file.image))
        status = RunOnImage(MakePeImage(file.image), path, arguments, thunkRowLimit, after,
                            *fileOut, notes);
    else
        ReportMessage(after, path, kNotPeMessage, notes);
    bool changed = MappedImageChanged(&file.mapped) != 0;
    CloseMappedImage(&file.mapped);
#ifndef _WIN32
    if (fileOut == &held) {
        int error = 0;
        if (changed)
            DiscardSpool(*output.spool);
        else
            error = CommitSpool(*output.spool, *output.out);
        if (error != 0) {
            WriteBytes(err, "marrowby-dump: " + PathUtf8(path) +
                                ": its dump could not be held back in a temporary file: " +
                                std::strerror(error) + "\n");
            return kExitWriteFailed;
        }
    }
#endif
    if (changed) {
        WriteBytes(err, "marrowby-dump: " + PathUtf8(path) +
                            ": the file changed while it was being read; its dump is left out\n");
        return kExitFileChanged;
    }
    framing = after;
    WriteBytes(err, notes);
    return status;
}

int RunOnFiles(const DumpArguments& arguments, size_t thunkRowLimit, const ByteSource* in,
               ByteTarget& out, ByteTarget& err) {
    FileFraming framing;
    framing.several = arguments.paths.size() > 1;
    FileOutput output;
    output.out = &out;
#ifndef _WIN32
    DumpSpool spool = MakeDumpSpool(kSpoolMemoryBytes);
    output.spool = &spool;
#endif
    // Several JSON dumps form one array, also when some or all files fail, so
    // that a script always reads one JSON value.
    if (framing.several && arguments.json) WriteBytes(out, "[\n");
    int status = kExitDone;
    for (const PathString& path : arguments.paths) {
        int fileStatus = RunOnFile(path, arguments, thunkRowLimit, framing, in, output, err);
        if (status == kExitDone) status = fileStatus;
        if (out.failed) break;  // the rest could not be written either
    }
    if (framing.several && arguments.json) WriteBytes(out, "]\n");
#ifndef _WIN32
    CloseDumpSpool(spool);
#endif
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

int RunDump(const std::vector<PathString>& args, ByteTarget& out, ByteTarget& err,
            size_t thunkRowLimit, const ByteSource* in) {
    DumpArguments arguments;
    if (!ParseDumpArguments(args, &arguments)) {
        WriteBytes(err, kUsage);
        return kExitUsage;
    }
    int status = kExitDone;
    if (arguments.help) {
        WriteBytes(out, kUsage);
    } else if (arguments.version) {
        WriteBytes(out, kVersionLine);
    } else {
        status = RunOnFiles(arguments, thunkRowLimit, in, out, err);
    }
    if (out.failed) {
        WriteBytes(err, "marrowby-dump: the output cannot be written\n");
        return kExitWriteFailed;
    }
    return status;
}

int RunDump(const std::vector<PathString>& args, std::ostream& out, std::ostream& err,
            size_t thunkRowLimit, std::istream* in) {
    ByteTarget outTarget = StreamTarget(out);
    ByteTarget errTarget = StreamTarget(err);
    ByteSource source;
    if (in != nullptr) source = StreamSource(*in);
    int status = RunDump(args, outTarget, errTarget, thunkRowLimit, in ? &source : nullptr);
    if (status != kExitWriteFailed && !out.flush()) {
        err << "marrowby-dump: the output cannot be written\n";
        return kExitWriteFailed;
    }
    return status;
}
