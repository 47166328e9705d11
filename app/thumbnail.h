#pragma once
// The project's 64 x 64 picture, saved with every project: the 3D view's ray-traced
// picture while the Render switch is on, black otherwise.
#include <wx/image.h>

// 64 x 64 x 3 bytes of the image, rows from the top; scaled by nearest-neighbour sampling
// when it has another size; black for an invalid image.
void ThumbnailFromImage(const wxImage& image, unsigned char* out);
// Refills g_thumbnail from the 3D view; the kernel's MakeThumbnail service.
void MakeProjectThumbnail();
