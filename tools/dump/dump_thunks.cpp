#include "dump_output.h"

bool ForEachThunkList(
    const RvaTranslator& translator, const std::vector<ImportModuleRow>& modules, size_t limit,
    const std::function<void(size_t module, const std::vector<ThunkRow>&)>& list) {
    bool truncated = false;
    size_t left = limit;
    std::vector<ThunkRow> rows;
    for (size_t module = 0; module < modules.size(); ++module) {
        rows.clear();
        // With nothing left, a module with thunks gives none and reports the
        // cut; one without thunks is complete as it is.
        if (!AppendThunkRows(translator, modules[module].descriptor, left, &rows)) truncated = true;
        left -= rows.size();
        list(module, rows);
    }
    return truncated;
}

std::string ThunkLimitNote(size_t limit) {
    return "thunk rows stop after " + std::to_string(limit) +
           " in all; later modules show none. marrowby-dump --module ROW FILE lists the whole "
           "thunk list of one module row.";
}
