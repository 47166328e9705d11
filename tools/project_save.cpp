/*
 * Writes the project, then moves the journal's saved mark on success.
 */
#include "tools/project_save.h"

#include "model/io/project_file.h"
#include "tools/journal.h"

int32_t ProjectSave(const wchar_t* name)
{
    if (!ProjectFileWrite(name)) return 0;
    JournalMarkSaved();
    return 1;
}
