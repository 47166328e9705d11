#pragma once
// The attribute rows whose field is named "File" (in the interface's language) hold the
// path of a PDF document: its value cell chooses the document, its label opens it.
#include <cstdint>

#include <wx/string.h>

#include "inspector/inspector_form.h"

class wxWindow;

// True when grid row `row` of `form` is a file row of an element still in the document.
bool AttributeFileRow(const InspectorForm& form, int32_t row);

// Stores `path` (stripped) as the file attribute of row `row`, one undoable step. 0 when
// stored, else the message refusing it: a path longer than an attribute holds is refused
// rather than cut into a path of another file.
int32_t AttributeFileStore(const InspectorForm& form, int32_t row, const wxString& path);

// Opens the document at `path` (stripped) with the PDF reader. A missing file or a reader
// that did not start is named on the prompt line; true when the reader started.
bool AttributeFileOpen(const wxString& path);

// The select-cell behaviour of the inspector's grid for row `row`, column `col`, where
// `value` is the text of the row's value cell: the value cell of a file row asks for a
// document (over `parent`), stores it and writes it to `value`; its label cell opens the
// document `value` names. Any other cell does nothing.
void AttributeFileSelect(wxWindow* parent, const InspectorForm& form, int32_t row, int32_t col, wxString* value);
