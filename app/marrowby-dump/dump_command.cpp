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
#include "json_lines.h"
#include "load_failure.h"
#include "marrowby_version.h"
#include "views/ansi_text.h"
#include "views/hex_text.h"
#include "views/import_rows.h"
#include "views/window_texts.h"
#include "wildcards.h"

void (*g_DumpFileLoaded)(const PathString& path) = nullptr;

namespace {

const char kUsage[] =
    "usage: marrowby-dump [--json | --jsonl] [--module ROW] [--codepage N] [-q]\n"
    "                     FILE...\n"
    "       marrowby-dump --version\n"
    "Writes what the Marrowby windows show for a PE file (file and optional\n"
    "header, section table, data directory, exports, imports and every\n"
    "module's thunks) to standard output, in UTF-8 (a Windows console is\n"
    "given characters).\n"
    "  --json        one JSON object whose values are the windows' texts\n"
    "  --jsonl       JSON Lines: one line per FILE, in order, failed ones too,\n"
    "                each with a \"status\" member (the exit status for that file)\n"
    "  --module ROW  only import module row ROW (from 0) and its whole thunk list\n"
    "  --codepage N  names read in Windows code page N (936, 950, 932, 949,\n"
    "                1250-1258, 65001, ...) instead of the "
#ifdef _WIN32
    "system's ANSI code page\n"
#else
    "locale's character set\n"
#endif
    "  -q, --quiet   no notes on standard error (failures are still reported)\n"
    "  --version     the program's name and version\n"
    "  -h, --help    this text\n"
    "With several files, each dump is headed by a line \"==> FILE <==\", or in\n"
    "JSON the objects, each with a \"file\" member first, form one array; a file\n"
    "that fails is named in its message and the others are still dumped.\n"
#ifdef _WIN32
    "\"*\" and \"?\" in a FILE's last part name every file that matches.\n"
#endif
    "A PE32+ (64-bit) file is read as the windows read it, at the PE32 offsets,\n"
    "and a damaged file as they show it: a note on standard error says what is\n"
    "unusual, cut or out of place (\"marrowby-dump: FILE: note: ...\"), and JSON\n"
    "has a \"notes\" member of {\"code\", \"detail\"} objects; the status stays 0.\n"
    "FILE - reads a PE file from standard input.\n"
    "Exit status: 0 done, 1 the file cannot be loaded, 2 not a PE file,\n"
    "3 no such import module row, 64 bad usage, 74 the output cannot be written,\n"
    "75 the file changed while it was being read (its dump is left out);\n"
    "with several files, that of the first file that failed.\n";

const char kTryHelp[] = "Try 'marrowby-dump --help' for more information.\n";

const char kVersionLine[] = "marrowby-dump " MARROWBY_VERSION_TEXT "\n";

// Options are ASCII: compare unit by unit, whatever the width of PathChar.
bool Is(const PathString& arg, const char* ascii) {
    size_t i = 0;
    for (; ascii[i] != 0; ++i)
        if (i >= arg.size() || arg[i] != static_cast<PathChar>(ascii[i])) return false;
    return i == arg.size();
}

// A number of at most 32 bits in decimal digits.
bool ParseNumber(const PathString& text, uint32_t* number) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (PathChar c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    *number = static_cast<uint32_t>(value);
    return true;
}

// How one file's dump is framed among the others: nothing for a lone file;
// for several, a heading line (text) or a "file" member and an array (JSON).
// Every line of --jsonl names its file.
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

// Every message names its file, as other command-line tools do, whether one
// file was given or many: "marrowby-dump: FILE: 无效的PE文件!".
void ReportNote(const PathString& path, const std::string& note, std::string& err) {
    err += "marrowby-dump: " + PathUtf8(path) + ": " + note + '\n';
}

// "载入文件失败! (No such file or directory)": the window's message, and
// after it the reason where the system gives one.
std::string LoadFailedText(const std::string& reason) {
    std::string text = Utf8Of(kLoadFailedMessage);
    if (!reason.empty()) text += " (" + reason + ")";
    return text;
}

// Separates this file's dump from the one before it, once it is sure to be written.
void BeginFile(FileFraming& framing, const DumpArguments& arguments, const PathString& path,
               ByteTarget& out) {
    if (framing.several && !arguments.jsonLines) {
        if (arguments.json)
            WriteBytes(out, framing.firstWritten ? ",\n" : "");
        else
            WriteBytes(out, (framing.firstWritten ? "\n==> " : "==> ") + PathUtf8(path) + " <==\n");
    }
    framing.firstWritten = true;
}

// Module row `row` of the import table, found without holding the others;
// false when there is none, with the number of rows in `count`. What the walk
// over the rows finds goes to `walked`.
bool FindModuleRow(const PeImage& image, uint32_t row, ImportModuleRow* found, size_t* count,
                   Findings* walked) {
    *count = 0;
    ForEachImportModuleRow(
        image,
        [&](const ImportModuleRow& module) {
            if ((*count)++ == row) *found = module;
        },
        walked);
    return row < *count;
}

// The notes on the file (dump_notes.h) go to standard error unless --quiet:
// without them a 64-bit file's readings (for one, export rows read from code
// bytes) or a cut file's empty lists pass for the file's tables.
void ReportNotes(const PathString& path, const DumpArguments& arguments, const DumpResult& result,
                 std::string& err) {
    if (arguments.quiet) return;
    for (const DumpNote& note : result.notes) ReportNote(path, NoteMessage(note), err);
}

// One PE file's dump, then its notes. For a failure the message (as on
// standard error, without the file's name) goes to `failure`.
int RunOnImage(const PeImage& image, const PathString& path, const DumpArguments& arguments,
               size_t thunkRowLimit, FileFraming& framing, ByteTarget& out, std::string& err,
               std::string* failure) {
    std::string fileName = PathUtf8(path);
    const std::string* label = framing.several || arguments.jsonLines ? &fileName : nullptr;
    // A line of --jsonl is the --json object on one line, with its status last.
    JsonLineFilter line;
    line.out = &out;
    ByteTarget lineTarget = JsonLineTarget(line);
    ByteTarget& dumpOut = arguments.jsonLines ? lineTarget : out;
    bool json = arguments.json || arguments.jsonLines;
    if (!arguments.oneModule) {
        BeginFile(framing, arguments, path, out);
        DumpResult result = json ? WriteJsonDump(image, thunkRowLimit, dumpOut, label)
                                 : WriteTextDump(image, thunkRowLimit, dumpOut);
        if (arguments.jsonLines) EndJsonLine(line, kExitDone);
        ReportNotes(path, arguments, result, err);
        return kExitDone;
    }
    Findings walked;
    if (GetImportDescriptors(image) == nullptr) {
        ReportNotes(path, arguments, {false, FileNotes(image, walked)}, err);
        *failure = Utf8Of(kNoImportTableMessage);
        ReportNote(path, *failure, err);
        return kExitNoModuleRow;
    }
    ImportModuleRow module;
    size_t count = 0;
    if (!FindModuleRow(image, arguments.moduleRow, &module, &count, &walked)) {
        ReportNotes(path, arguments, {false, FileNotes(image, walked)}, err);
        *failure = "no module row " + std::to_string(arguments.moduleRow) +
                   ": the import table has " + std::to_string(count) + " module rows";
        ReportNote(path, *failure, err);
        return kExitNoModuleRow;
    }
    BeginFile(framing, arguments, path, out);
    DumpResult result = json ? WriteJsonModule(image, module, walked, dumpOut, label)
                             : WriteTextModule(image, arguments.moduleRow, module, walked, dumpOut);
    if (arguments.jsonLines) EndJsonLine(line, kExitDone);
    ReportNotes(path, arguments, result, err);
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

// False when the file cannot be loaded, with the reason where one is known.
bool LoadFile(const PathString& path, const ByteSource* in, LoadedFile* file, std::string* reason) {
    if (IsStandardInput(path)) {
        if (in == nullptr || !in->readAll(in->from, &file->bytes)) return false;
        if (file->bytes.empty()) {
            *reason = kReasonEmpty;
            return false;
        }
        file->image = {file->bytes.data(), file->bytes.size()};
        return true;
    }
    if (!OpenMappedImage(path.c_str(), &file->mapped)) {
        *reason = LoadFailureReason(path.c_str());
        return false;
    }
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

// A file's one message on standard error ("marrowby-dump: FILE: MESSAGE")
// and, for --jsonl, its line, whose "error" is `error` and "reason" `reason`.
int Fail(const PathString& path, const DumpArguments& arguments, const std::string& message,
         const std::string& error, const std::string& reason, int status, ByteTarget& out,
         ByteTarget& err) {
    std::string line;
    ReportNote(path, message, line);
    WriteBytes(err, line);
    if (arguments.jsonLines)
        WriteBytes(out, JsonFailureLine(PathUtf8(path), error, reason, status));
    return status;
}

int RunOnFile(const PathString& path, const DumpArguments& arguments, size_t thunkRowLimit,
              FileFraming& framing, const ByteSource* in, const FileOutput& output,
              ByteTarget& err) {
    LoadedFile file;
    std::string reason;
    if (!LoadFile(path, in, &file, &reason))
        return Fail(path, arguments, LoadFailedText(reason), Utf8Of(kLoadFailedMessage), reason,
                    kExitLoadFailed, *output.out, err);
    if (g_DumpFileLoaded != nullptr) g_DumpFileLoaded(path);
    // Nothing made from the file is let out before the file is known not to
    // have changed meanwhile: neither the dump nor the messages about it.
    // Held back whole, the dump also reaches the output in one write, so that
    // processes sharing an output file never cut into each other's dumps.
    ByteTarget* fileOut = output.out;
#ifndef _WIN32
    ByteTarget held = SpoolTarget(*output.spool);
    fileOut = &held;
#else
    // A mapped file cannot change on Windows; only a JSON dump, a script's
    // record, is gathered in memory, and only for an output file that keeps
    // it whole (on a console or a pipe that would gain nothing).
    std::string record;
    ByteTarget gathered = StringTarget(record);
    if ((arguments.json || arguments.jsonLines) && output.out->keepsWritesWhole)
        fileOut = &gathered;
#endif
    std::string notes;
    FileFraming after = framing;
    int status = kExitNotPe;
    std::string failure = Utf8Of(kNotPeMessage);
    if (IsPeImage(file.image))
        status = RunOnImage(MakePeImage(file.image), path, arguments, thunkRowLimit, after,
                            *fileOut, notes, &failure);
    else
        ReportNote(path, failure, notes);
    if (status != kExitDone && arguments.jsonLines)
        WriteBytes(*fileOut, JsonFailureLine(PathUtf8(path), failure, "", status));
    bool changed = MappedImageChanged(&file.mapped) != 0;
    CloseMappedImage(&file.mapped);
#ifndef _WIN32
    int error = 0;
    if (changed)
        DiscardSpool(*output.spool);
    else
        error = CommitSpool(*output.spool, *output.out);
    if (error != 0) {
        const std::string unheld = "its dump could not be held back in a temporary file";
        return Fail(path, arguments, unheld + ": " + std::strerror(error), unheld,
                    std::strerror(error), kExitWriteFailed, *output.out, err);
    }
#else
    WriteBytes(*output.out, record);
#endif
    if (changed) {
        const std::string what = "the file changed while it was being read";
        return Fail(path, arguments, what + "; its dump is left out", what, "", kExitFileChanged,
                    *output.out, err);
    }
    framing = after;
    WriteBytes(err, notes);
    return status;
}

int RunOnFiles(const DumpArguments& arguments, size_t thunkRowLimit, const ByteSource* in,
               ByteTarget& out, ByteTarget& err) {
#ifdef _WIN32
    std::vector<PathString> paths = ExpandWildcards(arguments.paths);
#else
    const std::vector<PathString>& paths = arguments.paths;
#endif
    FileFraming framing;
    framing.several = paths.size() > 1;
    FileOutput output;
    output.out = &out;
#ifndef _WIN32
    DumpSpool spool = MakeDumpSpool(kSpoolMemoryBytes);
    output.spool = &spool;
#endif
    // Several JSON dumps form one array, also when some or all files fail, so
    // that a script always reads one JSON value.
    bool array = framing.several && arguments.json;
    if (array) WriteBytes(out, "[\n");
    int status = kExitDone;
    for (const PathString& path : paths) {
        int fileStatus = RunOnFile(path, arguments, thunkRowLimit, framing, in, output, err);
        if (status == kExitDone) status = fileStatus;
        // A reader of the lines sees each file as soon as it is done.
        if (arguments.jsonLines) FlushTarget(out);
        if (out.failed) break;  // the rest could not be written either
    }
    if (array) WriteBytes(out, "]\n");
#ifndef _WIN32
    CloseDumpSpool(spool);
#endif
    return status;
}

// The value of an option that takes one, given as "--name VALUE" or
// "--name=VALUE"; false, with the problem, when there is none.
bool OptionValue(const std::vector<PathString>& args, size_t* i, size_t nameLength,
                 PathString* value, std::string* problem) {
    const PathString& arg = args[*i];
    std::string name = PathUtf8(arg.substr(0, nameLength));
    if (arg.size() > nameLength) {
        *value = arg.substr(nameLength + 1);
        return true;
    }
    if (*i + 1 == args.size()) {
        *problem = "option '" + name + "' requires an argument";
        return false;
    }
    *value = args[++*i];
    return true;
}

// Whether `arg` is the long option `name`, alone or with "=VALUE".
bool IsOption(const PathString& arg, const char* name) {
    size_t length = std::strlen(name);
    return Is(arg.substr(0, length), name) &&
           (arg.size() == length || arg[length] == static_cast<PathChar>('='));
}

bool ParseArguments(const std::vector<PathString>& args, DumpArguments* parsed,
                    std::string* problem) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const PathString& arg = args[i];
        PathString value;
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed->paths.push_back(arg);
        } else if (Is(arg, "-h") || Is(arg, "--help")) {
            parsed->help = true;
        } else if (Is(arg, "--version")) {
            parsed->version = true;
        } else if (Is(arg, "--json")) {
            parsed->json = true;
        } else if (Is(arg, "--jsonl")) {
            parsed->jsonLines = true;
        } else if (Is(arg, "-q") || Is(arg, "--quiet")) {
            parsed->quiet = true;
        } else if (IsOption(arg, "--module")) {
            if (!OptionValue(args, &i, 8, &value, problem)) return false;
            if (parsed->oneModule) {
                *problem = "option '--module' given twice";
                return false;
            }
            if (!ParseNumber(value, &parsed->moduleRow)) {
                *problem = "invalid module row '" + PathUtf8(value) +
                           "' (a row number from 0 to 4294967295)";
                return false;
            }
            parsed->oneModule = true;
        } else if (IsOption(arg, "--codepage")) {
            if (!OptionValue(args, &i, 10, &value, problem)) return false;
            if (parsed->codePage != 0) {
                *problem = "option '--codepage' given twice";
                return false;
            }
            if (!ParseNumber(value, &parsed->codePage) ||
                CodePageCharset(parsed->codePage) == nullptr) {
                *problem = "unknown code page '" + PathUtf8(value) + "'";
                return false;
            }
        } else if (Is(arg, "--")) {
            optionsEnded = true;
        } else if (arg[1] == '-') {
            *problem = "unrecognized option '" + PathUtf8(arg) + "'";
            return false;
        } else {
            // A cluster of short options (-qh): every letter must be one, and
            // the message names the first that is not, as getopt does.
            bool help = false, quiet = false;
            for (size_t at = 1; at < arg.size(); ++at) {
                if (arg[at] == 'h') {
                    help = true;
                } else if (arg[at] == 'q') {
                    quiet = true;
                } else {
                    *problem = "invalid option -- '" + PathUtf8(arg.substr(at, 1)) + "'";
                    return false;
                }
            }
            parsed->help = parsed->help || help;
            parsed->quiet = parsed->quiet || quiet;
        }
    }
    if (parsed->json && parsed->jsonLines) {
        *problem = "options '--json' and '--jsonl' cannot be used together";
        return false;
    }
    if (parsed->paths.empty() && !parsed->help && !parsed->version) {
        *problem = "missing file operand";
        return false;
    }
    return true;
}

}  // namespace

bool ParseDumpArguments(const std::vector<PathString>& args, DumpArguments* parsed,
                        std::string* problem) {
    std::string ignored;
    return ParseArguments(args, parsed, problem != nullptr ? problem : &ignored);
}

int RunDump(const std::vector<PathString>& args, ByteTarget& out, ByteTarget& err,
            size_t thunkRowLimit, const ByteSource* in) {
    DumpArguments arguments;
    std::string problem;
    if (!ParseDumpArguments(args, &arguments, &problem)) {
        WriteBytes(err, "marrowby-dump: " + problem + "\n" + kTryHelp);
        return kExitUsage;
    }
    int status = kExitDone;
    if (arguments.help) {
        WriteBytes(out, kUsage);
    } else if (arguments.version) {
        WriteBytes(out, kVersionLine);
    } else if (arguments.codePage != 0 && !SetAnsiCodePage(arguments.codePage)) {
        WriteBytes(err, "marrowby-dump: code page " + std::to_string(arguments.codePage) +
                            " cannot be read on this system\n" + kTryHelp);
        return kExitUsage;
    } else {
        status = RunOnFiles(arguments, thunkRowLimit, in, out, err);
        if (arguments.codePage != 0) SetAnsiCodePage(0);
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
