#include "dump_command.h"

#include <ostream>

#include "dump_labels.h"
#include "image/pe_headers.h"
#include "views/datadir_rows.h"
#include "views/hex_text.h"
#include "views/import_rows.h"

namespace {

const char kUsage[] =
    "usage: marrowby-dump [--json] [--module ROW] FILE\n"
    "Writes what the Marrowby windows show for a PE file (file and optional\n"
    "header, section table, data directory, exports, imports and every\n"
    "module's thunks) to standard output, in UTF-8.\n"
    "  --json        one JSON object whose values are the windows' texts\n"
    "  --module ROW  only import module row ROW (from 0) and its whole thunk list\n"
    "  -h, --help    this text\n"
    "Exit status: 0 done, 1 the file cannot be loaded, 2 not a PE file,\n"
    "3 no such import module row, 64 bad usage, 74 the output cannot be written.\n";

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

int RunOnImage(const ImageBytes& image, const DumpArguments& arguments, size_t thunkRowLimit,
               std::ostream& out, std::ostream& err) {
    if (!arguments.oneModule) {
        DumpResult result = arguments.json ? WriteJsonDump(image, thunkRowLimit, out)
                                           : WriteTextDump(image, thunkRowLimit, out);
        if (result.thunksTruncated)
            err << "marrowby-dump: warning: " << ThunkLimitNote(thunkRowLimit) << '\n';
        return kExitDone;
    }
    if (!HasImportTable(image)) {
        err << Utf8Of(kNoImportTableMessage) << '\n';
        return kExitNoModuleRow;
    }
    RvaTranslator translator = BuildRvaTranslator(image);
    std::vector<ImportModuleRow> modules = BuildImportModuleRows(translator);
    if (arguments.moduleRow >= modules.size()) {
        err << "marrowby-dump: no module row " << arguments.moduleRow << ": the import table has "
            << modules.size() << " module rows\n";
        return kExitNoModuleRow;
    }
    const ImportModuleRow& module = modules[arguments.moduleRow];
    if (arguments.json)
        WriteJsonModule(translator, module, out);
    else
        WriteTextModule(translator, arguments.moduleRow, module, out);
    return kExitDone;
}

int RunOnFile(const DumpArguments& arguments, size_t thunkRowLimit, std::ostream& out,
              std::ostream& err) {
    MappedImage image;
    if (!OpenMappedImage(arguments.path.c_str(), &image)) {
        err << Utf8Of(kLoadFailedMessage) << '\n';
        return kExitLoadFailed;
    }
    int status = kExitNotPe;
    if (IsPeImage(ImageOf(image)))
        status = RunOnImage(ImageOf(image), arguments, thunkRowLimit, out, err);
    else
        err << Utf8Of(kNotPeMessage) << '\n';
    CloseMappedImage(&image);
    return status;
}

}  // namespace

bool ParseDumpArguments(const std::vector<PathString>& args, DumpArguments* parsed) {
    bool havePath = false, optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const PathString& arg = args[i];
        if (!optionsEnded && (Is(arg, "-h") || Is(arg, "--help"))) {
            parsed->help = true;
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
            if (havePath) return false;
            parsed->path = arg;
            havePath = true;
        }
    }
    return havePath || parsed->help;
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
    } else {
        status = RunOnFile(arguments, thunkRowLimit, out, err);
    }
    if (status == kExitDone && !out.flush()) {
        err << "marrowby-dump: the output cannot be written\n";
        return kExitWriteFailed;
    }
    return status;
}
