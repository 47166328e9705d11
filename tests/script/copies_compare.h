#pragma once
// What two copies of a shared document are compared by: every element by id with each field
// of its kind, the journal's length, the script's variables, and the names of every primitive a
// peer's text can call.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/element.h"
#include "model/element_id.h"
#include "model/element_kind.h"
#include "tests/script/runaway_harness.h"

namespace copies_compare {

using namespace runaway_test;

// Runs `copy` in a child process bounded in processor time (a fresh copy of the program's
// state each time) and returns the text it made, or why the child ended abnormally.
template <typename Copy>
std::string InForkedCopy(Copy copy)
{
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(fds[0]);
        const rlimit cpu{kCpuSeconds, kCpuSeconds + 5};
        setrlimit(RLIMIT_CPU, &cpu);
        const std::string out = copy();
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) _exit(3);
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string got;
    char buffer[65536];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the copy ended abnormally: " + std::to_string(status);
    return got;
}

// What a reference names: its list and place there, or its id.
inline std::string Named(const void* record)
{
    if (!record) return "none";
    const DocumentState* d = g_document;
    const std::pair<const char*, const List*> lists[] = {
        {"floor", d->floors}, {"composite", d->composites}, {"material", d->materials}, {"group", d->groups}};
    for (const auto& [name, list] : lists)
        if (list && ListIndexOf(list, record) >= 0) return name + std::to_string(ListIndexOf(list, record));
    const ElementHeader* element = static_cast<const ElementHeader*>(record);
    return ElementFromId(element->id) == element ? std::to_string(element->id) : "elsewhere";
}

// Every element of the document: its id, kind, whether it is in it, group, centre and each field of its kind (a
// reference by the id of what it names), and the journal's length.
inline std::string DocumentNow()
{
    std::string out = "journal " + std::to_string(g_document->journal->count) + "\n";
    char one[256];
    for (int32_t id = 1, missing = 0; missing < 256; ++id) {
        const ElementHeader* e = ElementFromId(id);
        if (!e) {
            ++missing;
            continue;
        }
        missing = 0;
        const ElementKindDescriptor* kind = ElementDescriptorFor(e);
        Vec4 centre{};
        ElementCentre(&centre, e);
        // An element undone stays in the journal, out of its group, for a redo.
        const bool in = e->group && e->group->members && ListIndexOf(e->group->members, e) >= 0;
        std::snprintf(one, sizeof one, "%d %s%s group '%.60s' at %.9g %.9g %.9g:", id, kind ? kind->name : "?",
                      in ? "" : " (out)", e->group ? e->group->name : "", centre.x, centre.y, centre.z);
        out += one;
        for (int32_t f = 0; kind && f < kind->fieldCount; ++f) {
            const ElementFieldDescriptor& field = kind->fields[f];
            std::vector<char> value(field.size + 1, 0);
            ElementFieldRead(e, &field, value.data());
            switch (field.type) {
            case FIELD_DOUBLE: std::snprintf(one, sizeof one, " %.9g", *reinterpret_cast<double*>(value.data())); break;
            case FIELD_POINT: {
                const Vec4& p = *reinterpret_cast<Vec4*>(value.data());
                std::snprintf(one, sizeof one, " (%.9g %.9g %.9g)", p.x, p.y, p.z);
                break;
            }
            case FIELD_TEXT: std::snprintf(one, sizeof one, " '%.200s'", value.data()); break;
            case FIELD_REFERENCE: {
                const void* named = *reinterpret_cast<void**>(value.data());
                std::snprintf(one, sizeof one, " ->%s", Named(named).c_str());
                break;
            }
            default: std::snprintf(one, sizeof one, " %d", *reinterpret_cast<int32_t*>(value.data())); break;
            }
            out += std::string(field.name) + "=" + one;
        }
        out += "\n";
    }
    return out;
}

inline double* Variables(uint32_t* count)
{
    *count = g_variables && g_variableCount > 0 ? static_cast<uint32_t>(g_variableCount) : 0;
    return *count ? g_variables : nullptr;
}

inline std::vector<std::string> PrimitiveNames()
{
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    ScriptState* previous = ScriptStateSelect(peer);
    std::vector<std::string> names;
    ScriptCell* frame = g_scriptGlobalEnv->pair.car;
    for (ScriptCell *vars = frame->pair.car, *vals = frame->pair.cdr; vars->type == SCRIPT_PAIR;
         vars = vars->pair.cdr, vals = vals->pair.cdr)
        if (vals->pair.car->type == SCRIPT_PRIMITIVE) names.push_back(Narrow(vars->pair.car->symbol.name));
    ScriptStateSelect(previous);
    ScriptSourceEnd(peer);
    return names;
}

}  // namespace copies_compare
