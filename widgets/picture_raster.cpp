/*
 * Draws small pictures in code and writes them as XPM lines. Shapes are gathered in a PictureMask,
 * PictureRaster::Paint turns the mask into fill and outline colours, and PictureXpm replaces each
 * palette index by its key characters. Both classes store one byte per pixel, row by row from the
 * top. The shape functions return the mask itself, so calls can be chained.
 */
#include "widgets/picture_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

PictureMask::PictureMask(int32_t width, int32_t height)
    : m_width(width), m_height(height), m_in(static_cast<size_t>(width * height), 0)
{
}

template <typename Inside>
PictureMask& PictureMask::Cover(Inside inside)
{
    // Pixels are only ever set here, so successive shapes add up to their union; Cut is the way to
    // remove some.
    for (int32_t y = 0; y < m_height; y++)
        for (int32_t x = 0; x < m_width; x++)
            if (inside(x + 0.5, y + 0.5)) m_in[static_cast<size_t>(y * m_width + x)] = 1;
    return *this;
}

PictureMask& PictureMask::Rect(double x0, double y0, double x1, double y1)
{
    return Cover([=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; });
}

PictureMask& PictureMask::Ellipse(double cx, double cy, double rx, double ry)
{
    return Cover([=](double x, double y) {
        // A zero radius gives infinity or NaN, which fails the test, so such an ellipse covers
        // nothing.
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    });
}

PictureMask& PictureMask::Polygon(const std::vector<PicturePoint>& points)
{
    return Cover([&](double x, double y) {
        // Even-odd rule.
        bool in = false;
        // j starts at the last point, which closes the outline. With no points the subtraction
        // wraps round, but the loop does not run.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const PicturePoint& a = points[i];
            const PicturePoint& b = points[j];
            // The first test holds only when the edge's ends lie on different sides of y, so the
            // division never meets equal heights, and a corner shared by two edges is not counted
            // twice.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    });
}

PictureMask& PictureMask::Stroke(const std::vector<PicturePoint>& points, double halfWidth)
{
    return Cover([&](double x, double y) {
        // Adding to i rather than subtracting from the size keeps an empty list from wrapping
        // round. Fewer than two points cover nothing.
        for (size_t i = 0; i + 1 < points.size(); i++) {
            const PicturePoint& a = points[i];
            const PicturePoint& b = points[i + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
            // `length` is the squared length, and t the nearest place on the segment, held to its
            // ends, which makes them round. From (0, 0) to (10, 0), the point (12, 1) gives 1.2,
            // held to 1, and a squared distance of 5. A segment of no length becomes a disc.
            const double t = length > 0.0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
            const double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
            if (ex * ex + ey * ey <= halfWidth * halfWidth) return true;
        }
        return false;
    });
}

PictureMask& PictureMask::Cut(const PictureMask& other)
{
    // Pixels are matched by their position in the array, so both masks must have the same width
    // and height.
    for (size_t i = 0; i < m_in.size(); i++)
        if (other.m_in[i]) m_in[i] = 0;
    return *this;
}

bool PictureMask::Has(int32_t x, int32_t y) const
{
    // Positions outside read as not covered; Paint relies on this to outline a shape where it
    // touches the picture's border.
    return x >= 0 && y >= 0 && x < m_width && y < m_height && m_in[static_cast<size_t>(y * m_width + x)];
}

PictureRaster::PictureRaster(int32_t width, int32_t height)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width * height), 0)
{
}

void PictureRaster::Set(int32_t x, int32_t y, uint8_t colour)
{
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) m_pixels[static_cast<size_t>(y * m_width + x)] = colour;
}

// Unlike Set, this does not check the position, so the caller must stay inside the raster.
uint8_t PictureRaster::At(int32_t x, int32_t y) const { return m_pixels[static_cast<size_t>(y * m_width + x)]; }

void PictureRaster::Paint(const PictureMask& mask, uint8_t fill, uint8_t outline)
{
    for (int32_t y = 0; y < m_height; y++)
        for (int32_t x = 0; x < m_width; x++) {
            if (!mask.Has(x, y)) continue;
            const bool edge = !mask.Has(x - 1, y) || !mask.Has(x + 1, y) || !mask.Has(x, y - 1) || !mask.Has(x, y + 1);
            Set(x, y, edge ? outline : fill);
        }
}

void PictureRaster::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour)
{
    // Bresenham's method with dy kept negative, so one error term serves all directions. From (0,
    // 0) to (3, 1) it sets (0, 0), (1, 0), (2, 1) and (3, 1).
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t error = dx + dy;
    for (;;) {
        Set(x0, y0, colour);
        if (x0 == x1 && y0 == y1) return;
        // Taken once for both tests, so that the step in x does not influence the decision for y.
        const int32_t e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

namespace {

// Key characters: printable ASCII without the quote and the backslash, which XPM text
// in C strings would have to escape. The space comes first and keys the transparent
// colour.
std::string KeyAlphabet()
{
    std::string keys = " ";
    for (char c = '!'; c <= '~'; c++)
        if (c != '"' && c != '\\') keys += c;
    return keys;
}

}  // namespace

std::vector<std::string> PictureXpm(const PictureRaster& raster, const std::vector<std::string>& colours,
                                    int32_t charsPerPixel)
{
    static const std::string kKeys = KeyAlphabet();
    const size_t n = kKeys.size();
    std::vector<std::string> keys;
    // The alphabet has 93 keys, the limit on colours with one character per pixel. With two, the
    // first character changes fastest: index 95 gives keys 2 and 1, "#!".
    for (size_t k = 0; k < colours.size(); k++)
        keys.push_back(charsPerPixel == 1 ? std::string(1, kKeys[k]) : std::string{kKeys[k % n], kKeys[k / n]});
    std::vector<std::string> lines;
    char header[64];
    std::snprintf(header, sizeof header, "%d %d %d %d", raster.Width(), raster.Height(),
                  static_cast<int>(colours.size()), charsPerPixel);
    lines.push_back(header);
    for (size_t k = 0; k < colours.size(); k++) lines.push_back(keys[k] + " c " + colours[k]);
    for (int32_t y = 0; y < raster.Height(); y++) {
        std::string row;
        // Each pixel's index must have an entry in `colours`, since the key is looked up
        // unchecked.
        for (int32_t x = 0; x < raster.Width(); x++) row += keys[raster.At(x, y)];
        lines.push_back(row);
    }
    return lines;
}
