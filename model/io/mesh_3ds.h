#pragma once
// 3DS import: the closed triangle meshes of a 3D Studio file become solids, coloured by
// the diffuse colour of their first material and placed by the site transform.
#include <cstdint>
#include <cstdio>

struct List;

// Parses the binary file from its start and appends one SolidRecord per closed mesh to
// made, in file order, without touching the document: the caller adds them to the solid
// list as one transaction and owns those it does not take. Returns the number of solids
// made, or -1 when given no file. A vertex that is not finite or lies beyond the extent, or
// a colour that is not finite, refuses the whole file: nothing is made, and message 1251 names
// the byte offset of the chunk that holds it. A file that makes no solid says so (message 1250).
int32_t Read3dsMeshes(FILE* file, List* made);
