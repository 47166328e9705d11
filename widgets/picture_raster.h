#pragma once
// A small paletted raster for drawing the built-in value pictures in code and writing
// them out as XPM text. Pixels hold palette indexes; index 0 is the transparent colour.
// No toolkit here.
#include <cstdint>
#include <string>
#include <vector>

struct PicturePoint {
    double x, y;
};

// A set of pixels (a shape's area), filled by the shape functions and painted as a whole
// so that overlapping shapes get one outline around their union.
class PictureMask {
public:
    PictureMask(int32_t width, int32_t height);
    // Shapes cover the pixels whose centres (x + 0.5, y + 0.5) lie inside them.
    PictureMask& Rect(double x0, double y0, double x1, double y1);
    PictureMask& Ellipse(double cx, double cy, double rx, double ry);
    PictureMask& Polygon(const std::vector<PicturePoint>& points);
    // A stroke of `halfWidth` around the segments of `points`.
    PictureMask& Stroke(const std::vector<PicturePoint>& points, double halfWidth);
    // Removes the pixels of `other`.
    PictureMask& Cut(const PictureMask& other);
    bool Has(int32_t x, int32_t y) const;
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

private:
    template <typename Inside>
    PictureMask& Cover(Inside inside);
    int32_t m_width, m_height;
    std::vector<uint8_t> m_in;
};

class PictureRaster {
public:
    PictureRaster(int32_t width, int32_t height);
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    void Set(int32_t x, int32_t y, uint8_t colour);
    uint8_t At(int32_t x, int32_t y) const;
    // Fills the mask with `fill` and rings its border pixels with `outline`.
    void Paint(const PictureMask& mask, uint8_t fill, uint8_t outline);
    // A one-pixel line between pixel positions.
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);

private:
    int32_t m_width, m_height;
    std::vector<uint8_t> m_pixels;
};

// The XPM text of a raster, one string per line: header, `colours` ("None" or
// "#RRGGBB", entry k for palette index k) and pixel rows, with `charsPerPixel` (1 or 2)
// key characters per pixel.
std::vector<std::string> PictureXpm(const PictureRaster& raster, const std::vector<std::string>& colours,
                                    int32_t charsPerPixel);
