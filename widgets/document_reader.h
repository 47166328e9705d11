#pragma once
// The external PDF reader, started without waiting for it. The configured viewer program,
// when one is set, gets the document's path as its one argument (an argument vector, no
// shell: blanks and quotes in the path reach it whole); otherwise the desktop's default
// application for the file opens it.
#include <wx/arrstr.h>
#include <wx/string.h>

// The argument vector for `viewer` and `path`: the program, then the absolute path; empty
// when no viewer is configured (blank), which means the desktop's default application.
wxArrayString PdfReaderArguments(const char* viewer, const wxString& path);

// Starts the reader on `path`; false when no program could be started (a configured viewer
// that is not found or not executable, no default application).
bool PdfReaderLaunch(const wxString& path);
