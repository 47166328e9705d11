#pragma once
// What two copies of a shared document must hold alike, for tests that compare them.
#include <string>

#include "base/list.h"
#include "model/document.h"
#include "model/io/project_file.h"
#include "model/io/project_stream.h"
#include "tools/journal.h"

// The document as its file would hold it, and the shape of its journal.
inline std::string DocumentFingerprint()
{
    ProjectOut out;
    ProjectFileEncode(&out);
    std::string print(out.bytes.begin(), out.bytes.end());
    for (Transaction* t : ListItems<Transaction>(g_document->journal))
        print += "|" + std::to_string(t->type) + ":" + std::to_string(t->applied);
    return print;
}
