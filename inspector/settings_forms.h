#pragma once
// The inspector's settings forms (site and sun, climate, structure, flight) as data: the
// rows the grid shows for an edit mode and what a text typed into one of them does. Both
// walk one row table per form, so that a row number means the same thing to the fill and to
// the edit. Settings are plain globals written directly, outside the journal; while the
// document is shared, a row that a text every copy applies or a step of the journal reads is
// refused with "Disconnect from server" (SharedChangeRefused), so that no copy computes
// otherwise than the others; the rest stay each copy's own.
#include <cstdint>
#include <string>

#include "inspector/inspector_form.h"

// The content kind of the distribution form: a display switch shows it, no tool has its id.
constexpr int32_t CONTENT_DISTRIBUTION = 12;

// True when `editMode` is one of the settings forms.
bool SettingsFormHas(int32_t editMode);

// Fills the rows and title of the settings form of `editMode`; false for any other mode.
bool SettingsFormFill(int32_t editMode, InspectorForm& form);

// Applies `text` typed into grid row `row` of a settings form. 0 when it was stored (or the
// row takes no edit, or the edit was refused while shared and said), else INSPECTOR_REFUSED
// and the setting keeps its value.
int32_t SettingsFormEdit(const InspectorForm& form, int32_t row, const std::wstring& text);

// Air pressure at an altitude in metres, standard atmosphere, in mmHg.
double SettingsPressureMmHg(double altitude);
