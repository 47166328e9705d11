#pragma once
// IFC2X3 export of the document's solids: a fixed header and preamble (one project, one
// building, millimetre units), then per solid a faceted brep on a building element proxy
// contained in the building. Entity numbers of the solids start at 1000.
#include <cstdint>
#include <cstdio>

// The 22-character IFC GlobalId (IFC's 64-character alphabet, 128 bits) of an MD5 digest.
void IfcGlobalIdFromDigest(char out[23], const unsigned char digest[16]);
// The GlobalId of one written entity: from the document's path, the entity's text and the
// export time, so that two exports never share identifiers.
void IfcGlobalId(char out[23], const char* text, long exportTime);

// Writes the whole file; 0.
int32_t IfcWrite(std::FILE* file);
// Counts the lines of an IFC file and prints the count; nothing enters the model. 0.
int32_t IfcCountLines(std::FILE* file);

int32_t ExportIfc(const wchar_t* fileName);
// Nothing enters the model: the prompt says so (message 36; 17 when the file cannot be read).
int32_t ImportIfc(const wchar_t* fileName);
