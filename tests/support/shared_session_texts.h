#pragma once
// What the shared-session tests and benchmark send and read: the peers' texts, the user's
// counting procedures, the large model of the user's, and the solids the user's procedures
// made.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/services.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/element.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/symbol.h"
#include "script/script_runner.h"

// "(إنارة 0 x 2 3)": a lamp at x.
inline std::string LampText(int x) { return "(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 " + std::to_string(x) + " 2 3)"; }

// "(جدار 0 0 1 0 3 x0 y0 x1 y1)": a wall 3 m high from (x0, y0) to (x1, y1).
inline std::string WallText(const std::string& x0, const std::string& y0, const std::string& x1, const std::string& y1)
{
    return "(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 " + x0 + " " + y0 + " " + x1 + " " + y1 + ")";
}

// "(تجديد 1)": a refresh of the views, the model procedure included.
constexpr char kRefreshText[] = "(\xD8\xAA\xD8\xAC\xD8\xAF\xD9\x8A\xD8\xAF 1)";

// The number a one-element list of the user's state holds.
inline double UserCounter(const char* name)
{
    static std::wstring value;
    void (*outer)(const wchar_t*) = g_scriptConsoleSink;
    g_scriptConsoleSink = [](const wchar_t* line) { value = line; };
    EvaluateScript((std::string("(\xD9\x82\xD8\xA8\xD9\x84 ") + name + ")").c_str(), 1);
    g_scriptConsoleSink = outer;
    return std::wcstod(value.c_str(), nullptr);
}

// The user's model procedure, counting its runs in `runs` and then doing `body`.
inline std::string CountingModel(const char* body)
{
    return std::string("(state runs (_ 0)) (state (model) (\xD8\xBA\xD9\x8A\xD8\xB1-\xD9\x82\xD8\xA8\xD9\x84! runs "
                       "(+ (\xD9\x82\xD8\xA8\xD9\x84 runs) 1)) ") +
           body + ")";
}

// The user's large model: 20,000 walls in rows of 200 and 1,000 symbols in rows of 100.
inline std::string LargeModelText()
{
    std::string model;
    for (int i = 0; i < 20000; ++i) {
        const std::string x = std::to_string(i % 200), y = std::to_string(2 * (i / 200));
        model += WallText(x, y, x + ".8", y);
    }
    for (int i = 0; i < 1000; ++i)
        model += "(\xD8\xB1\xD9\x85\xD8\xB2 0 0 1 0 " + std::to_string(i % 100) + " " + std::to_string(-1 - i / 100) + ")";
    return model;
}

// The document's solids of one origin, in their order.
inline std::vector<SolidRecord*> SolidsOf(int32_t origin)
{
    std::vector<SolidRecord*> of;
    for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        if (s->originFlags == origin) of.push_back(s);
    return of;
}

// Every symbol of the current floor built by the user's procedure `name`, through the
// "Procedure" field the current group gains.
inline void SymbolsBuiltBy(const char* name)
{
    GroupRecord* group = g_document->currentGroup;
    char* field = static_cast<char*>(std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
    std::strcpy(field, "Procedure");
    ListAppend(group->fields, field);
    for (SymbolRecord* symbol : ListItems<SymbolRecord>(g_document->currentFloor->symbols)) {
        symbol->group = group;
        while (symbol->attributes->count < group->fields->count) ListAppend(symbol->attributes, std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
        std::strcpy(ElementGetAttribute(symbol, "Procedure"), name);
    }
}
