#pragma once
// What the benchmarks of texts set up once: the interpreter's keywords and services, the
// journal that records the model's steps, and the console's lines, in English, going to
// `sink`.
#include "model/composite.h"
#include "model/document.h"
#include "model/material.h"
#include "model/messages.h"
#include "model/selection.h"
#include "script/script_cell.h"
#include "script/script_runner.h"
#include "tools/journal.h"

inline void BenchScriptSetUp(void (*sink)(const wchar_t*))
{
    ScriptInitKeywords();
    ScriptInstallServices();
    JournalInstall();
    g_scriptConsoleSink = sink;
    g_scriptPorts.messageSource = GetMessageRaw;
    g_language = 2;
}

// A new document in place of the current one, with a composite of one 20 cm layer made
// current; returns the composite's place in the document's list.
inline int32_t BenchDocumentOfOneLayer()
{
    if (g_document) DocumentDestroy();
    DocumentCreate(0);
    if (g_document->materials->count == 0) ListAppend(g_document->materials, MaterialCreate());
    CompositeRecord* c = CompositeCreate();
    ListAppend(g_document->composites, c);
    MaterialRecord* material = MaterialCreate();
    ListAppend(g_document->materials, material);
    LayerRecord* layer = LayerCreate();
    layer->thickness = 0.2;
    layer->composite = c;
    layer->material = material;
    ListAppend(c->layers, layer);
    ListAppend(material->layers, layer);
    DocumentSetCurrentComposite(c, 7);
    return ListIndexOf(g_document->composites, c);
}
