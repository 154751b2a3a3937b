// The two fills every window uses to show a described part of the file
// (views/window_description.h): a part of fields into its edit controls, a
// list into its list view. The texts are the ones marrowby-dump prints.
#pragma once

#include <windows.h>

#include <cstddef>

#include "image/pe_image.h"
#include "views/window_description.h"

// Each field's text into its control (SetDlgItemTextW), in the fields' order.
void FillFields(HWND window, const PeImage& image, const WindowPart& part);

// Full-row select and the columns of a list part's list view.
void InitListColumns(HWND window, const WindowPart& part);

// Every row of a list part appended to its list view, with redraw paused from
// before the first row until after the last; a list shown in edit controls
// gets each text in its control instead, row by row.
void FillList(HWND window, const PeImage& image, const WindowPart& part);

// The list of row `ownerRow` of the list before, appended to the part's list
// view the same way (the import window's thunks of the selected module).
void FillSubList(HWND window, const PeImage& image, const WindowPart& part, size_t ownerRow);
