#pragma once
// Checks a report page with tidy: well-formed means no errors and no unclosed or
// stray elements (legacy attributes, a missing title and empty cells only draw warnings).
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "model/text.h"
#include "widgets/report_html.h"

// tidy ranks unclosed and stray elements as warnings; for a generated page they are faults.
inline bool IsStructuralFault(const std::string& line)
{
    for (const char* mark : {"Error", "missing </", "discarding unexpected", "unexpected"})
        if (line.find(mark) != std::string::npos) return true;
    return false;
}

inline std::string TidyErrors(const std::wstring& page)
{
    const std::string path = "/tmp/okf-report-" + std::to_string(getpid()) + ".html";
    std::ofstream(path, std::ios::binary) << Utf8FromWide(page);
    const std::string command = "tidy -errors -q " + path + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
            if (IsStructuralFault(line)) out += line;
        int status = pclose(pipe);
        // tidy exits 2 on errors; 127 or -1 means it did not run, which must not pass.
        if (status == -1 || WEXITSTATUS(status) > 1) out += "tidy status " + std::to_string(WEXITSTATUS(status));
    } else {
        out = "tidy did not start";
    }
    std::remove(path.c_str());
    return out;
}
