#pragma once
// The folder of the files that ship beside the program: the parts folder, the start-up
// project, the splash picture and the Help documents.
#include <wx/string.h>

// The executable's folder unless a test has named another.
wxString ProgramFolder();
// Names the folder; the empty string goes back to the executable's.
void SetProgramFolder(const wxString& folder);
