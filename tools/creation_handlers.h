#pragma once
// Undo handlers of the element creations: the new record is the first object of the
// transaction; apply links it into the model, undo unlinks it and keeps it in the
// transaction. The camera, elevation and floor creations also record the record that was
// current before, made current again when their undo takes out the current one.
// Their messages and refreshes are their rows in commit.cpp.
struct Transaction;

void AnchorHandler(Transaction* t);     // TOOL_ANCHOR
void BeamHandler(Transaction* t);       // TOOL_BEAM
void CameraHandler(Transaction* t);     // TOOL_CAMERA
void PostHandler(Transaction* t);       // TOOL_POST
void CurveHandler(Transaction* t);      // TOOL_CURVE
void DimensionHandler(Transaction* t);  // TOOL_DIMENSION
void ElevationHandler(Transaction* t);  // TOOL_ELEVATION
void FloorHandler(Transaction* t);      // TOOL_FLOOR
void LampHandler(Transaction* t);       // TOOL_LAMP
void OpeningHandler(Transaction* t);    // TOOL_OPENING
void RasterHandler(Transaction* t);     // TOOL_RASTER
void SymbolHandler(Transaction* t);     // TOOL_SYMBOL
void SlabHandler(Transaction* t);       // TOOL_SLAB
void TextHandler(Transaction* t);       // TOOL_TEXT
void PartHandler(Transaction* t);       // TOOL_PART
void ViewHandler(Transaction* t);       // TOOL_VIEW
void WallHandler(Transaction* t);       // TOOL_WALL
