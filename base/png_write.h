#pragma once
// A small PNG writer for pictures the kernel makes without the toolkit (the flow
// experiment's pictures, rendered pictures saved headless): 8-bit RGB, deflated by zlib.
#include <cstdint>

// Writes width x height pixels of 3 bytes (red, green, blue; rows from the top) as a PNG
// file. The file is written beside the target and renamed over it once complete. 1 on
// success, 0 (the target untouched) otherwise.
int32_t PngWriteRgb(const char* path, const uint8_t* rgb, int32_t width, int32_t height);
