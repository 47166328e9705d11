#include "widgets/document_reader.h"

#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "model/settings.h"

wxArrayString PdfReaderArguments(const char* viewer, const wxString& path)
{
    wxArrayString arguments;
    const wxString program = wxString::FromUTF8(viewer ? viewer : "").Strip(wxString::both);
    if (program.empty()) return arguments;
    arguments.Add(program);
    // Absolute, so that a file named like an option ("-x.pdf") reaches the viewer as a path.
    wxFileName file(path);
    file.MakeAbsolute();
    arguments.Add(file.GetFullPath());
    return arguments;
}

namespace {

// The program's full path: as given when it names a folder, else looked up in PATH; empty
// when there is no such executable. An asynchronous start does not report a program that
// could not be run, so it is looked for first.
wxString ExecutableOf(const wxString& program)
{
    if (program.find(wxFileName::GetPathSeparator()) != wxString::npos)
        return wxFileName::IsFileExecutable(program) ? program : wxString();
    wxPathList folders;
    folders.AddEnvList("PATH");
    const wxString found = folders.FindAbsoluteValidPath(program);
    return !found.empty() && wxFileName::IsFileExecutable(found) ? found : wxString();
}

}  // namespace

bool PdfReaderLaunch(const wxString& path)
{
    const wxArrayString arguments = PdfReaderArguments(g_pdfViewer, path);
    if (arguments.empty()) return wxLaunchDefaultApplication(path);
    const wxString program = ExecutableOf(arguments[0]);
    if (program.empty()) return false;
    std::vector<const wchar_t*> argv = {program.wc_str(), arguments[1].wc_str(), nullptr};
    return wxExecute(argv.data(), wxEXEC_ASYNC) > 0;
}
