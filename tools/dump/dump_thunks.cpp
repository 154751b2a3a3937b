#include "dump_output.h"

bool ForEachThunkList(const RvaTranslator& translator, size_t limit, const ThunkListCalls& calls) {
    bool truncated = false;
    size_t left = limit;
    size_t index = 0;
    ForEachImportModuleRow(translator, [&](const ImportModuleRow& module) {
        calls.begin(index++, module);
        // With nothing left, a module with thunks gives none and reports the
        // cut; one without thunks is complete as it is.
        size_t given = 0;
        if (!ForEachThunkRow(translator, module.descriptor, left, [&](ThunkRow& row) {
                ++given;
                calls.thunk(row);
            }))
            truncated = true;
        left -= given;
        calls.end();
    });
    return truncated;
}

std::string ThunkLimitNote(size_t limit) {
    return "thunk rows stop after " + std::to_string(limit) +
           " in all; later modules show none. marrowby-dump --module ROW FILE lists the whole "
           "thunk list of one module row.";
}
