#include "dump_command.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <string>

#ifndef _WIN32
#include <unistd.h>

#include "dump_spool.h"
#endif
#include "failure_reason.h"
#include "image/data_directory.h"
#include "image/pe_headers.h"
#include "json_lines.h"
#include "load_failure.h"
#include "marrowby_version.h"
#include "views/ansi_text.h"
#include "views/hex_text.h"
#include "views/import_rows.h"
#include "views/window_texts.h"
#include "whole_input.h"
#include "wildcards.h"

void (*g_DumpFileLoaded)(const PathString& path) = nullptr;

namespace {

const char kVersionLine[] = "marrowby-dump " MARROWBY_VERSION_TEXT "\n";

// How one file's dump is framed among the others: nothing for a lone file;
// for several, a heading line (text) or a "file" member and an array (JSON).
// Every line of --jsonl names its file.
struct FileFraming {
    bool several = false;
    bool firstWritten = false;  // an object or block has been written already
};

// Every message names its file, as other command-line tools do, whether one
// file was given or many, quoted where its name needs it:
// "marrowby-dump: FILE: 无效的PE文件!".
void ReportNote(const PathString& path, const std::string& note, std::string& err) {
    err += "marrowby-dump: " + QuotedPath(path) + ": " + note + '\n';
}

// "载入文件失败! (没有那个文件或目录)": the window's message in Chinese,
// "cannot load the file (No such file or directory)" in English, and in
// brackets the reason where one is known.
std::string LoadFailedText(const FailureReason& reason, Language language) {
    std::string text = MessageText(language, Message::kLoadFailed);
    std::string why = ReasonText(reason, language);
    return why.empty() ? text : MessageText(language, Message::kWithReason, {text, why});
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
                 std::string& err, Language language) {
    if (arguments.quiet) return;
    for (const DumpNote& note : result.notes) ReportNote(path, NoteMessage(note, language), err);
}

// One PE file's dump, then its notes. For a failure its words for --jsonl
// ("error") go to `failure`, its message to `err` in `language`.
int RunOnImage(const PeImage& image, const PathString& path, const DumpArguments& arguments,
               size_t thunkRowLimit, FileFraming& framing, ByteTarget& out, std::string& err,
               std::string* failure, Language language) {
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
        ReportNotes(path, arguments, result, err, language);
        return kExitDone;
    }
    Findings walked;
    if (GetImportDescriptors(image) == nullptr) {
        ReportNotes(path, arguments, {false, FileNotes(image, walked)}, err, language);
        *failure = Utf8Of(kNoImportTableMessage);
        ReportNote(path, MessageText(language, Message::kNoImportTable), err);
        return kExitNoModuleRow;
    }
    ImportModuleRow module;
    size_t count = 0;
    if (!FindModuleRow(image, arguments.moduleRow, &module, &count, &walked)) {
        ReportNotes(path, arguments, {false, FileNotes(image, walked)}, err, language);
        std::string row = std::to_string(arguments.moduleRow), rows = std::to_string(count);
        *failure = MessageText(Language::kEnglish, Message::kNoModuleRow, {row, rows});
        ReportNote(path, MessageText(language, Message::kNoModuleRow, {row, rows}), err);
        return kExitNoModuleRow;
    }
    BeginFile(framing, arguments, path, out);
    DumpResult result = json ? WriteJsonModule(image, module, walked, dumpOut, label)
                             : WriteTextModule(image, arguments.moduleRow, module, walked, dumpOut);
    if (arguments.jsonLines) EndJsonLine(line, kExitDone);
    ReportNotes(path, arguments, result, err, language);
    return kExitDone;
}

// A file to dump: opened by name and mapped, or read whole into memory from
// standard input ("-"), a pipe, a FIFO or a device.
struct LoadedFile {
    MappedImage mapped;
    WholeInput read;
    ImageBytes image;
};

bool IsStandardInput(const PathString& path) {
    return path.size() == 1 && path[0] == '-';
}

// "1 GiB": a size in the largest unit that divides it.
std::string SizeText(size_t bytes) {
    const char* const kUnits[] = {"bytes", "KiB", "MiB", "GiB"};
    size_t unit = 0;
    while (unit + 1 < std::size(kUnits) && bytes >= 1024 && bytes % 1024 == 0) {
        bytes /= 1024;
        ++unit;
    }
    return std::to_string(bytes) + " " + kUnits[unit];
}

// Everything `source` gives, up to `limit` bytes: more is a failure, and so
// is nothing at all.
bool ReadWhole(const ByteSource& source, size_t limit, LoadedFile* file, FailureReason* reason) {
    ClearSystemError();
    if (!ReadWholeInput(source, limit, &file->read)) {
        *reason = SystemFailure(LastSystemError());
        return false;
    }
    if (file->read.tooLong) {
        *reason = OwnFailure(Message::kReasonTooLong, SizeText(limit));
        return false;
    }
    if (file->read.size == 0) {
        *reason = OwnFailure(Message::kReasonEmpty);
        return false;
    }
    file->image = {file->read.bytes.get(), file->read.size};
    return true;
}

// False when the file cannot be loaded, with the reason where one is known.
bool LoadFile(const PathString& path, const DumpSettings& settings, LoadedFile* file,
              FailureReason* reason) {
    if (IsStandardInput(path))
        return settings.in != nullptr &&
               ReadWhole(*settings.in, settings.streamLimit, file, reason);
#ifndef _WIN32
    // Asked first: opening a FIFO to map it, and closing it again, would let
    // its writer write into the FIFO and lose what it wrote.
    int stream = OpenStreamFile(path.c_str());
    if (stream >= 0) {
        bool read = ReadWhole(DescriptorSource(stream), settings.streamLimit, file, reason);
        close(stream);
        return read;
    }
#endif
    if (OpenMappedImage(path.c_str(), &file->mapped)) {
        file->image = ImageOf(file->mapped);
        return true;
    }
    *reason = LoadFailureReason(path.c_str());
    return false;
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

int RunOnFile(const PathString& path, const DumpArguments& arguments, const DumpSettings& settings,
              FileFraming& framing, const FileOutput& output, ByteTarget& err) {
    Language language = settings.language;
    LoadedFile file;
    FailureReason reason;
    if (!LoadFile(path, settings, &file, &reason))
        return Fail(path, arguments, LoadFailedText(reason, language), Utf8Of(kLoadFailedMessage),
                    RecordedReason(reason), kExitLoadFailed, *output.out, err);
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
        status = RunOnImage(MakePeImage(file.image), path, arguments, settings.thunkRowLimit, after,
                            *fileOut, notes, &failure, language);
    else
        ReportNote(path, MessageText(language, Message::kNotPe), notes);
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
        std::string why = SystemErrorText(static_cast<uint32_t>(error), language);
        return Fail(path, arguments, MessageText(language, Message::kNotHeldBack, {why}),
                    "its dump could not be held back in a temporary file",
                    RecordedSystemError(static_cast<uint32_t>(error)), kExitWriteFailed,
                    *output.out, err);
    }
#else
    WriteBytes(*output.out, record);
#endif
    if (changed)
        return Fail(path, arguments, MessageText(language, Message::kFileChanged),
                    "the file changed while it was being read", "", kExitFileChanged, *output.out,
                    err);
    framing = after;
    WriteBytes(err, notes);
    return status;
}

int RunOnFiles(const DumpArguments& arguments, const DumpSettings& settings, ByteTarget& out,
               ByteTarget& err) {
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
        int fileStatus = RunOnFile(path, arguments, settings, framing, output, err);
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

}  // namespace

std::string OutputFailureText(int error, Language language) {
    std::string why = WriteErrorText(error, language);
    if (why.empty()) return MessageText(language, Message::kOutputNotWritten);
    return MessageText(language, Message::kOutputNotWrittenBecause, {why});
}

int RunDump(const std::vector<PathString>& args, ByteTarget& out, ByteTarget& err,
            const DumpSettings& settings) {
    Language language = settings.language;
    const std::string tryHelp = MessageText(language, Message::kTryHelp) + "\n";
    DumpArguments arguments;
    UsageProblem problem;
    if (!ParseDumpArguments(args, &arguments, &problem)) {
        WriteBytes(err, "marrowby-dump: " + UsageProblemText(problem, language) + "\n" + tryHelp);
        return kExitUsage;
    }
    int status = kExitDone;
    if (arguments.help) {
        WriteBytes(out, MessageText(language, Message::kUsage));
    } else if (arguments.version) {
        WriteBytes(out, kVersionLine);
    } else if (arguments.codePage != 0 && !SetAnsiCodePage(arguments.codePage)) {
        std::string number = std::to_string(arguments.codePage);
        WriteBytes(
            err, "marrowby-dump: " + MessageText(language, Message::kCodePageUnreadable, {number}) +
                     "\n" + tryHelp);
        return kExitUsage;
    } else {
        status = RunOnFiles(arguments, settings, out, err);
        if (arguments.codePage != 0) SetAnsiCodePage(0);
    }
    if (out.failed) {
        WriteBytes(err, "marrowby-dump: " + OutputFailureText(out.error, language) + "\n");
        return kExitWriteFailed;
    }
    return status;
}

int RunDump(const std::vector<PathString>& args, ByteTarget& out, ByteTarget& err,
            size_t thunkRowLimit, const ByteSource* in) {
    DumpSettings settings;
    settings.thunkRowLimit = thunkRowLimit;
    settings.in = in;
    return RunDump(args, out, err, settings);
}

int RunDump(const std::vector<PathString>& args, std::ostream& out, std::ostream& err,
            size_t thunkRowLimit, std::istream* in) {
    ByteTarget outTarget = StreamTarget(out);
    ByteTarget errTarget = StreamTarget(err);
    ByteSource source;
    if (in != nullptr) source = StreamSource(*in);
    int status = RunDump(args, outTarget, errTarget, thunkRowLimit, in ? &source : nullptr);
    if (status != kExitWriteFailed && !out.flush()) {
        err << "marrowby-dump: " << MessageText(Language::kEnglish, Message::kOutputNotWritten)
            << "\n";
        return kExitWriteFailed;
    }
    return status;
}
