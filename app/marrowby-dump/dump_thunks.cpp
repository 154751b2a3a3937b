/*
 * Words the note saying that thunk rows were cut off at `limit`.
 */
#include "dump_output.h"

std::string ThunkLimitNote(size_t limit) {
    return "thunk rows stop after " + std::to_string(limit) +
           " in all; later modules show none. marrowby-dump --module ROW FILE lists the whole "
           "thunk list of one module row.";
}
