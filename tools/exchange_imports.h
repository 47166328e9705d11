#pragma once
// The imports that create elements, recorded as one undoable step each: the reader makes
// the elements unlinked, and only a sound read enters the document, in one transaction.
#include <cstdint>

int32_t ExchangeImportXyz(const wchar_t* fileName);
int32_t ExchangeImportShapefile(const wchar_t* fileName);
// DXF entities and 3DS meshes; message 17 when the file cannot be opened.
int32_t ExchangeImportDxf(const wchar_t* fileName);
int32_t ExchangeImport3ds(const wchar_t* fileName);
