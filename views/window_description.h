// What each window shows, described once in its rows module (views/*_rows.*):
// its titled blocks, each made of fields or lists, with the builders that
// give their texts. marrowby-dump's text and JSON forms, the walk over every
// row builder and the tests go over these descriptions (views/window_list.h)
// and know no window by name: a new window adds its description there.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "image/findings.h"
#include "image/pe_image.h"
#include "views/window_tables.h"

// The texts of one row, in its columns' order; for a part of fields, the
// texts of its fields, in their order.
struct TextRow {
    const std::u16string* texts = nullptr;
    size_t count = 0;
};
using TextRowVisitor = std::function<void(const TextRow& row)>;

// A walk over the lists that belong, one each, to the rows of the list before
// (the import window's thunks of each module): `begin` with the owning row's
// number and texts, `row` for each row of its list, then `end` with whether
// the list is whole.
struct SubListCalls {
    std::function<void(size_t ownerRow, const TextRow& owner)> begin;
    TextRowVisitor row;
    std::function<void(bool whole)> end;
};

enum class PartShape {
    kFields,    // labelled fields: `rows` gives one row, a text per field
    kList,      // rows under column headings
    kSubLists,  // a list under column headings for each row of the list before
};

struct WindowPart {
    PartShape shape = PartShape::kList;
    // Its member in the block's JSON object; null: the part is the block's
    // whole value.
    const char* jsonName = nullptr;
    const WindowField* fields = nullptr;  // kFields, in the window's reading order
    size_t fieldCount = 0;
    const ListColumn* columns = nullptr;  // kList, kSubLists
    size_t columnCount = 0;
    // kList: a label for each row, written before it in the text form only.
    const char16_t* const* rowLabels = nullptr;
    void (*rows)(const PeImage& image, const TextRowVisitor& each) = nullptr;  // kFields, kList
    // kSubLists: at most `limit` rows in all. What the walk finds where it
    // stops (rows left out at the limit, a list the end of the file cuts)
    // goes to `findings` when it is given.
    void (*subLists)(const PeImage& image, size_t limit, const SubListCalls& calls,
                     Findings* findings) = nullptr;
    // kSubLists: the list of row `ownerRow` of the list before alone, as the
    // window shows it when that row is selected.
    void (*subList)(const PeImage& image, size_t ownerRow, const TextRowVisitor& each) = nullptr;

    // Where the window shows the part (views/part_fill.h). A list's list view
    // (kList, kSubLists); 0 for fields, each of which names its own control.
    int controlId = 0;
    // A list the window shows in edit controls instead, one per text (the data
    // directory): the control of row r, column c at [r * columnCount + c].
    const int* cellControls = nullptr;
};

// One titled block of a window, as marrowby-dump writes it: a window, or one
// of the main window's two headers.
struct WindowBlock {
    const char16_t* title = nullptr;   // "[title]" in the text form
    const char* jsonMember = nullptr;  // its member of the JSON object
    // Without the structure it shows (`shown` false), the block is this
    // message in the text form and null in JSON. A block without `shown` is
    // always shown.
    bool (*shown)(const PeImage& image) = nullptr;
    const char16_t* missingMessage = nullptr;
    const WindowPart* parts = nullptr;
    size_t partCount = 0;
};

struct WindowDescription {
    int templateId = 0;               // its dialog template (res/resource.h)
    const char16_t* title = nullptr;  // the template's caption
    // The window whose button opens this one, and that button, which carries
    // the title; both 0 for the main window, which nothing opens.
    int openerTemplateId = 0;
    int openerButton = 0;
    const WindowBlock* blocks = nullptr;
    size_t blockCount = 0;
};

// The text of a field that shows a number of the structure at `structure`
// (null for none): empty when the number does not lie wholly in the file.
std::u16string NumberFieldText(const ImageBytes& image, const uint8_t* structure,
                               const WindowField& field);
