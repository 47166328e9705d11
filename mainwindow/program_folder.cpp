/*
 * Keeps one process-wide override string; while it is empty, each call works the path out again,
 * volume included.
 */
#include "mainwindow/program_folder.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace {

wxString s_folder;

}  // namespace

wxString ProgramFolder()
{
    if (!s_folder.empty()) return s_folder;
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath(wxPATH_GET_VOLUME);
}

void SetProgramFolder(const wxString& folder) { s_folder = folder; }
