#pragma once
// The pictures that stand for stored values (material hatches and textures, symbol,
// opening and distribution styles), as XPM text built into the program. Each set is a
// read-only table in the order of the stored numbers; a picture's position is the value
// the model keeps. The XPM text is generated from drawings in code at start-up; no
// toolkit here.
#include <cstdint>

constexpr int32_t HATCH_IMAGE_COUNT = 34;
constexpr int32_t TEXTURE_IMAGE_COUNT = 8;
constexpr int32_t SYMBOL_IMAGE_COUNT = 16;
constexpr int32_t OPENING_IMAGE_COUNT = 3;
constexpr int32_t DISTRIBUTION_IMAGE_COUNT = 10;

extern const char* const* g_hatchImages[HATCH_IMAGE_COUNT];                // 16 x 16
extern const char* const* g_textureImages[TEXTURE_IMAGE_COUNT];            // 32 x 16
extern const char* const* g_symbolImages[SYMBOL_IMAGE_COUNT];              // 24 x 24
extern const char* const* g_openingImages[OPENING_IMAGE_COUNT];            // 64 x 64
extern const char* const* g_distributionImages[DISTRIBUTION_IMAGE_COUNT];  // 48 x 48

enum PictureSet : int32_t { PICTURES_HATCH, PICTURES_TEXTURE, PICTURES_SYMBOL, PICTURES_OPENING, PICTURES_DISTRIBUTION };

struct PictureSetShape {
    const char* const* const* images;
    int32_t count;
    int32_t width, height;
    // The height a grid row is given to show the pictures; 0 keeps the grid's own.
    int32_t rowHeight;
};
const PictureSetShape& PictureSetOf(PictureSet set);

// The picture of a stored number: its integer part (12.7 is picture 12). A number outside
// the set, or not a number, gives picture 0, so that a damaged file still shows a picture.
int32_t PictureIndex(PictureSet set, double stored);
