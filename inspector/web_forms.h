#pragma once
// The web plug-in server's two inspector forms as data: the Information form, one row per
// field name that a followed link of the report page brought, and the Record form, one
// row per labelled value that a script handed over. Neither shows an object. Typing into
// a row sends the form to the server and shows the reply on the report page.
#include <cstdint>
#include <string>

#include "inspector/inspector_form.h"

// True for the edit modes of the two forms.
bool WebFormHas(int32_t editMode);

// Fills the title and rows of the form of `editMode`; false for any other mode.
bool WebFormFill(int32_t editMode, InspectorForm& form);

// `typed` went into grid row `row`: the Information form asks the server about the typed
// value; the Record form posts every row, the edited one as typed, and keeps the typed
// value in the document's field list under the server's key. Returns 0: the server's
// answer, or the failure, is shown on the report page and in a notice, not refused here.
int32_t WebFormEdit(const InspectorForm& form, int32_t row, const std::wstring& typed);
