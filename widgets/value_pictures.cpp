#include "widgets/value_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "widgets/hatch_patterns.h"
#include "widgets/picture_raster.h"

const char* const* g_hatchImages[HATCH_IMAGE_COUNT];
const char* const* g_textureImages[TEXTURE_IMAGE_COUNT];
const char* const* g_symbolImages[SYMBOL_IMAGE_COUNT];
const char* const* g_openingImages[OPENING_IMAGE_COUNT];
const char* const* g_distributionImages[DISTRIBUTION_IMAGE_COUNT];

namespace {

constexpr double kPi = 3.14159265358979323846;
typedef std::vector<PicturePoint> Points;

std::string Grey(int32_t level)
{
    const unsigned grey = static_cast<unsigned>(std::clamp(level, 0, 255));
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", grey, grey, grey);
    return text;
}

// ---- Hatches: the composite page's fill patterns, one bit per pixel.

static_assert(HATCH_PATTERN_COUNT == HATCH_IMAGE_COUNT, "one hatch picture per fill pattern");

PictureRaster HatchRaster(int32_t index)
{
    PictureRaster r(16, 16);
    for (int32_t y = 0; y < 16; y++)
        for (int32_t x = 0; x < 16; x++)
            if (g_hatchPatterns[index][y] & (0x8000 >> x)) r.Set(x, y, 1);
    return r;
}

// ---- Textures: greyscale swatches from a value field, each quantised to its own count
// of greys.

double Hash(int32_t x, int32_t y, int32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffff) / 65535.0;
}

// Value noise on a grid of `cell` pixels, smoothly interpolated.
double Smooth(double x, double y, int32_t seed, double cell)
{
    const double gx = x / cell, gy = y / cell;
    const int32_t ix = static_cast<int32_t>(std::floor(gx)), iy = static_cast<int32_t>(std::floor(gy));
    double fx = gx - ix, fy = gy - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const double top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * fx;
    const double bottom = Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * fx;
    return top + (bottom - top) * fy;
}

struct TextureRecipe {
    int32_t colours;  // palette entries, the unused transparent one included
    int32_t charsPerPixel;
    int32_t darkest, lightest;
    double (*field)(int32_t x, int32_t y);  // 0 darkest .. 1 lightest
};

double Veined(int32_t x, int32_t y)
{
    const double v = std::fabs(std::sin((x + 7.0 * Smooth(x, y, 1, 5)) * 0.32 + y * 0.25));
    return 0.45 + 0.5 * std::pow(v, 0.35) + 0.05 * Hash(x, y, 11);
}
double Shaded(int32_t x, int32_t y)
{
    return 0.5 + 0.3 * std::sin(x / 9.0) * std::cos(y / 7.0) + 0.2 * (Smooth(x, y, 2, 8) - 0.5);
}
double Even(int32_t x, int32_t y) { return Hash(x, y, 3); }
double Mottled(int32_t x, int32_t y)
{
    double t = 0.35 + 0.65 * Smooth(x, y, 4, 3);
    const double dx = x - 21.0, dy = y - 8.0;
    if (dx * dx + dy * dy < 30.0) t *= 0.3;
    return t;
}
double Speckled(int32_t x, int32_t y)
{
    const double r = Hash(x, y, 5);
    return r < 0.35 ? r * 0.4 : (r > 0.65 ? 0.75 + (r - 0.65) * 0.7 : r);
}
double Streaked(int32_t x, int32_t y)
{
    const double s = Smooth(x * 0.25, y * 2.0, 6, 1.0);
    return std::clamp((s - 0.5) * 5.0 + 0.5 + 0.2 * (Hash(x, y, 16) - 0.5), 0.0, 1.0);
}
double Dark(int32_t x, int32_t y) { return 0.3 + 0.4 * x / 31.0 + 0.3 * Smooth(x, y, 7, 6); }

const TextureRecipe kTextures[TEXTURE_IMAGE_COUNT] = {
    {1, 1, 0, 0, nullptr},
    {89, 1, 0x90, 0xFF, Veined},
    {93, 2, 0xA8, 0xE2, Shaded},
    {38, 1, 0x76, 0x8C, Even},
    {41, 1, 0x30, 0x94, Mottled},
    {165, 2, 0x00, 0xFF, Speckled},
    {190, 2, 0x00, 0xFF, Streaked},
    {58, 1, 0x14, 0x3C, Dark},
};

std::vector<std::string> TextureXpm(int32_t index)
{
    const TextureRecipe& t = kTextures[index];
    std::vector<std::string> colours = {"None"};
    const int32_t greys = t.colours - 1;
    for (int32_t k = 0; k < greys; k++)
        colours.push_back(Grey(greys > 1 ? t.darkest + (t.lightest - t.darkest) * k / (greys - 1) : t.darkest));
    PictureRaster r(32, 16);
    if (t.field)
        for (int32_t y = 0; y < 16; y++)
            for (int32_t x = 0; x < 32; x++) {
                const double v = std::clamp(t.field(x, y), 0.0, 1.0);
                r.Set(x, y, static_cast<uint8_t>(1 + std::lround(v * (greys - 1))));
            }
    return PictureXpm(r, colours, t.charsPerPixel);
}

// ---- Symbol styles: outlines in black with a light grey fill.

enum SymbolColour : uint8_t { S_NONE, S_BLACK, S_FILL };

PictureMask M24() { return PictureMask(24, 24); }
void Fill(PictureRaster& r, const PictureMask& m) { r.Paint(m, S_FILL, S_BLACK); }

// Battlements along the top edge y of a span, merlons two pixels wide.
void Battlements(PictureMask& m, double x0, double x1, double y)
{
    for (double x = x0; x + 2 <= x1 + 0.01; x += 4) m.Rect(x, y - 3, x + 2, y);
}

void LampPost(PictureRaster& r)
{
    Fill(r, M24().Rect(10.5, 6, 13.5, 21).Polygon({{8, 24}, {16, 24}, {15, 20}, {9, 20}}));
}

void DrawSymbol(PictureRaster& r, int32_t index)
{
    switch (index) {
    case 0:  // point marker
        Fill(r, M24().Rect(8, 8, 16, 16));
        r.Line(12, 2, 12, 7, S_BLACK);
        r.Line(12, 16, 12, 21, S_BLACK);
        r.Line(2, 12, 7, 12, S_BLACK);
        r.Line(16, 12, 21, 12, S_BLACK);
        break;
    case 1:  // flag on a pole
        Fill(r, M24().Polygon({{7, 2}, {20, 3}, {17, 6.5}, {20, 10}, {7, 10}}));
        Fill(r, M24().Rect(5, 1, 8, 22).Rect(2, 20, 11, 23));
        break;
    case 2:  // leafy tree
        Fill(r, M24().Rect(10, 14, 14, 23).Rect(7, 21, 17, 23.5));
        Fill(r, M24().Ellipse(12, 8, 7, 5.5).Ellipse(7, 11, 4.5, 4).Ellipse(17, 11, 4.5, 4).Ellipse(12, 13, 5, 3.5));
        break;
    case 3:  // palm tree
        Fill(r, M24().Polygon({{10, 23.5}, {15, 23.5}, {14, 16}, {13, 9}, {11, 9}, {12, 16}}));
        Fill(r, M24().Polygon({{12, 8}, {6, 4}, {1, 7}, {6, 6}}).Polygon({{12, 8}, {18, 4}, {23, 7}, {18, 6}})
                    .Polygon({{12, 8}, {4, 10}, {2, 15}, {6, 11}}).Polygon({{12, 8}, {20, 10}, {22, 15}, {18, 11}})
                    .Polygon({{12, 8}, {10, 2}, {13, 0.5}, {12, 3}}).Ellipse(12, 8, 2.5, 2));
        break;
    case 4: {  // fortress: tower, wall and gate
        PictureMask m = M24().Rect(1, 6, 9, 23);
        Battlements(m, 1, 9, 6);
        m.Rect(9, 12, 23, 23);
        Battlements(m, 11, 23, 12);
        Fill(r, m);
        Fill(r, M24().Rect(13.5, 17, 19, 23).Ellipse(16.25, 17, 2.75, 2.75));
        for (int32_t y = 17; y < 23; y++)
            for (int32_t x = 14; x < 18; x++)
                if (r.At(x, y) == S_FILL) r.Set(x, y, S_NONE);
        r.Line(4, 11, 4, 14, S_BLACK);
        r.Line(6, 11, 6, 14, S_BLACK);
        break;
    }
    case 5:  // statue on a plinth
        Fill(r, M24().Rect(6, 17, 18, 23.5).Rect(5, 16, 19, 18));
        Fill(r, M24().Ellipse(12, 4, 2.5, 2.5).Polygon({{9, 7}, {15, 7}, {14.5, 16}, {9.5, 16}})
                    .Stroke({{14, 8}, {18, 2}}, 1.2));
        break;
    case 6:  // tall box with a hooked opening at its top
        Fill(r, M24().Rect(6, 4, 18, 23.5));
        Fill(r, M24().Stroke({{10, 10}, {10, 7}, {14, 7}, {14, 10}}, 1.3));
        r.Line(6, 13, 17, 13, S_BLACK);
        break;
    case 7:  // street lamp with two arms
        LampPost(r);
        r.Line(12, 6, 5, 4, S_BLACK);
        r.Line(12, 6, 19, 4, S_BLACK);
        Fill(r, M24().Polygon({{2, 5}, {8, 5}, {6.5, 9}, {3.5, 9}}).Polygon({{16, 5}, {22, 5}, {20.5, 9}, {17.5, 9}}));
        break;
    case 8:  // street lamp with one arm
        LampPost(r);
        r.Line(12, 5, 19, 3, S_BLACK);
        Fill(r, M24().Polygon({{16, 4}, {22, 4}, {20.5, 8}, {17.5, 8}}));
        break;
    case 9:  // lamp post with a tiered head
        LampPost(r);
        Fill(r, M24().Rect(7, 8, 17, 11).Rect(8.5, 5, 15.5, 8).Rect(10, 2, 14, 5));
        break;
    case 10:  // lamp post with a single cap
        LampPost(r);
        Fill(r, M24().Ellipse(12, 7, 5, 4).Cut(M24().Rect(0, 7, 24, 24)).Rect(7, 6, 17, 8));
        break;
    case 11:  // sailing boat
        Fill(r, M24().Polygon({{1, 17}, {23, 17}, {19, 22}, {5, 22}}));
        r.Line(12, 1, 12, 17, S_BLACK);
        Fill(r, M24().Polygon({{13, 2}, {13, 16}, {21, 16}}));
        Fill(r, M24().Polygon({{11, 5}, {11, 16}, {4, 16}}));
        break;
    case 12:  // standing bird
        r.Line(10, 15, 10, 22, S_BLACK);
        r.Line(13, 15, 13, 22, S_BLACK);
        r.Line(8, 22, 11, 22, S_BLACK);
        r.Line(12, 22, 15, 22, S_BLACK);
        Fill(r, M24().Ellipse(11, 12, 6.5, 4).Polygon({{5, 11}, {1, 14}, {6, 14}}).Stroke({{15, 10}, {17, 6}}, 1.5)
                    .Ellipse(17.5, 5, 2.5, 2.5));
        Fill(r, M24().Polygon({{19.5, 4}, {23.5, 5.5}, {19.5, 6.5}}));
        r.Set(17, 4, S_BLACK);
        break;
    case 13:  // aeroplane from above
        Fill(r, M24().Ellipse(12, 12, 2.5, 11).Polygon({{12, 7}, {23, 13}, {23, 15.5}, {12, 13}, {1, 15.5}, {1, 13}})
                    .Polygon({{12, 18}, {17, 21.5}, {17, 23}, {12, 22}, {7, 23}, {7, 21.5}}));
        break;
    case 14:  // J-shaped hook with a slanted tip
        Fill(r, M24().Stroke({{14, 2}, {14, 15}, {13, 18.5}, {10.5, 20.5}, {7.5, 20}, {5.5, 17.5}, {5.5, 14}, {3.5, 11}}, 1.7));
        break;
    case 15:  // anchor
        Fill(r, M24().Ellipse(12, 4, 3, 3).Cut(M24().Ellipse(12, 4, 1.3, 1.3)));
        Fill(r, M24().Rect(10.5, 6.5, 13.5, 21).Rect(6, 8.5, 18, 11)
                    .Stroke({{3, 14}, {4, 18}, {8, 21}, {12, 22}, {16, 21}, {20, 18}, {21, 14}}, 1.3)
                    .Polygon({{1, 15}, {3, 11}, {5, 15}}).Polygon({{19, 15}, {21, 11}, {23, 15}}));
        break;
    }
}

std::vector<std::string> SymbolXpm(int32_t index)
{
    PictureRaster r(24, 24);
    DrawSymbol(r, index);
    return PictureXpm(r, {"None", "#000000", "#DFDFDF"}, 1);
}

// ---- Opening styles: a framed opening in greys, lit from the top left, its right side a
// little shorter as seen slightly in perspective.

bool InsideOpening(int32_t style, double u, double v, double s)
{
    switch (style) {
    case 1: return u * u + v * v <= s * s;
    case 2: {
        const double w = 0.72 * s, spring = -s + w;
        return (std::fabs(u) <= w && v >= spring && v <= s) || u * u + (v - spring) * (v - spring) <= w * w;
    }
    default: return std::fabs(u) <= 0.72 * s && std::fabs(v) <= s;
    }
}

std::vector<std::string> OpeningXpm(int32_t style)
{
    static const int32_t kGreys[OPENING_IMAGE_COUNT] = {6, 15, 11};
    const int32_t greys = kGreys[style];
    std::vector<std::string> colours = {"None"};
    for (int32_t k = 0; k < greys; k++) colours.push_back(Grey(0x33 + (0xFF - 0x33) * k / (greys - 1)));
    PictureRaster r(64, 64);
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++) {
            const double u = (x + 0.5 - 32.0) / 29.0;
            const double v = (y + 0.5 - 32.0) / (29.0 * (1.0 - 0.12 * u));
            if (!InsideOpening(style, u, v, 1.0)) continue;
            double t;
            if (!InsideOpening(style, u, v, 0.78)) {
                t = 0.55 - 0.35 * (u + v) / 1.4;  // the frame, lighter towards the light
            } else if (!InsideOpening(style, u - 0.1, v - 0.1, 0.78)) {
                t = 0.08 + 0.1 * (u - v);  // the reveal, in the frame's shadow
            } else {
                t = 0.6 + 0.3 * (0.5 - (u + 0.4 * v) / 1.2);  // the pane, a soft sheen
            }
            r.Set(x, y, static_cast<uint8_t>(1 + std::lround(std::clamp(t, 0.0, 1.0) * (greys - 1))));
        }
    return PictureXpm(r, colours, 1);
}

// ---- Distribution styles: drawings in black and four greys; each picture lists only
// the colours it uses.

enum DistributionColour : uint8_t { D_NONE, D_BLACK, D_LIGHT, D_SILVER, D_MID, D_DARK };
const char* const kDistributionColours[] = {"None", "#000000", "#DFDFDF", "#BFBFBF", "#A6A6A6", "#8C8C8C"};

PictureMask M48() { return PictureMask(48, 48); }

// An upright cylinder standing on `bottom`, `height` high: its side in `side`, its top
// in the lightest grey.
void Cylinder(PictureRaster& r, double cx, double bottom, double rx, double height, uint8_t side)
{
    const double ry = rx * 0.35;
    r.Paint(M48().Rect(cx - rx, bottom - height, cx + rx, bottom).Ellipse(cx, bottom, rx, ry), side, D_BLACK);
    r.Paint(M48().Ellipse(cx, bottom - height, rx, ry), D_LIGHT, D_BLACK);
}

// A block in oblique view: its front face from (x, bottom) w wide and h high, its top and
// right side receding by `depth`.
void Block(PictureRaster& r, double x, double bottom, double w, double h, double depth, uint8_t front)
{
    const double top = bottom - h;
    r.Paint(M48().Polygon({{x, top}, {x + depth, top - depth}, {x + w + depth, top - depth}, {x + w, top}}), D_LIGHT, D_BLACK);
    r.Paint(M48().Polygon({{x + w, top}, {x + w + depth, top - depth}, {x + w + depth, bottom - depth}, {x + w, bottom}}),
            D_DARK, D_BLACK);
    r.Paint(M48().Rect(x, top, x + w, bottom), front, D_BLACK);
}

void Cone(PictureRaster& r, double cx, double bottom, double rx, double height)
{
    r.Paint(M48().Polygon({{cx - rx, bottom}, {cx, bottom - height}, {cx + rx, bottom}}).Ellipse(cx, bottom, rx, rx * 0.35),
            D_MID, D_BLACK);
}

void DrawDistribution(PictureRaster& r, int32_t index)
{
    switch (index) {
    case 0: {  // a surface in zones: the parallelogram A + u (B - A) + v (D - A)
        const PicturePoint a{3, 32}, b{27, 45}, d{21, 3};
        const double bx = b.x - a.x, by = b.y - a.y, dx = d.x - a.x, dy = d.y - a.y, det = bx * dy - by * dx;
        static const uint8_t kZones[] = {D_DARK, D_MID, D_SILVER, D_LIGHT};
        for (int32_t y = 0; y < 48; y++)
            for (int32_t x = 0; x < 48; x++) {
                const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
                const double u = (px * dy - py * dx) / det, v = (bx * py - by * px) / det;
                if (u < 0 || u > 1 || v < 0 || v > 1) continue;
                const int32_t zone = std::min(3, static_cast<int32_t>((u + v) * 2.0));
                r.Set(x, y, kZones[zone]);
            }
        auto at = [&](double u, double v) {
            return PicturePoint{a.x + u * bx + v * dx, a.y + u * by + v * dy};
        };
        for (double k = 0; k <= 1.0; k += 1.0 / 3.0) {
            const PicturePoint p0 = at(k, 0), p1 = at(k, 1), q0 = at(0, k), q1 = at(1, k);
            r.Line(int32_t(p0.x), int32_t(p0.y), int32_t(p1.x), int32_t(p1.y), D_BLACK);
            r.Line(int32_t(q0.x), int32_t(q0.y), int32_t(q1.x), int32_t(q1.y), D_BLACK);
        }
        const PicturePoint c = at(1, 1);
        r.Line(int32_t(b.x), int32_t(b.y), int32_t(c.x), int32_t(c.y), D_BLACK);
        r.Line(int32_t(d.x), int32_t(d.y), int32_t(c.x), int32_t(c.y), D_BLACK);
        break;
    }
    case 1: r.Paint(M48().Rect(8, 8, 40, 40), D_SILVER, D_BLACK); break;
    case 2: r.Paint(M48().Ellipse(24, 24, 17, 17), D_SILVER, D_BLACK); break;
    case 3:
        Cylinder(r, 9, 42, 6.5, 30, D_MID);
        Cylinder(r, 24, 42, 6.5, 20, D_MID);
        Cylinder(r, 39, 42, 6.5, 11, D_MID);
        break;
    case 4: {
        static const uint8_t kBands[] = {D_DARK, D_MID, D_SILVER, D_MID};
        for (int32_t k = 0; k < 4; k++) {
            const double bottom = 40 - 7.5 * k;
            r.Paint(M48().Rect(12, bottom - 7.5, 36, bottom).Ellipse(24, bottom, 12, 4.2), kBands[k], D_BLACK);
        }
        r.Paint(M48().Ellipse(24, 10, 12, 4.2), D_LIGHT, D_BLACK);
        break;
    }
    case 5:
        Block(r, 2, 44, 10, 30, 3, D_SILVER);
        Block(r, 17, 44, 10, 20, 3, D_SILVER);
        Block(r, 32, 44, 10, 11, 3, D_SILVER);
        break;
    case 6: {
        static const uint8_t kLayers[] = {D_DARK, D_MID, D_SILVER, D_MID};
        Block(r, 10, 44, 22, 32, 7, D_SILVER);
        for (int32_t k = 0; k < 4; k++) {
            const double bottom = 44 - 8.0 * k;
            r.Paint(M48().Rect(10, bottom - 8, 32, bottom), kLayers[k], D_BLACK);
            r.Line(32, int32_t(bottom), 39, int32_t(bottom - 7), D_BLACK);
        }
        break;
    }
    case 7:
        Cone(r, 9, 42, 7, 32);
        Cone(r, 24, 42, 7, 22);
        Cone(r, 39, 42, 7, 12);
        break;
    case 8:
        for (int32_t k = 0; k < 4; k++) {
            const double radius = 6.0 + 5.5 * k;
            r.Paint(M48().Ellipse(24, 24, radius, radius).Cut(M48().Ellipse(24, 24, radius - 1, radius - 1)), D_BLACK, D_BLACK);
            const double angle = -kPi / 4 + k * kPi / 2.5;
            const double mx = 24 + radius * std::cos(angle), my = 24 + radius * std::sin(angle);
            r.Paint(M48().Rect(mx - 2, my - 2, mx + 2, my + 2), D_MID, D_BLACK);
        }
        break;
    case 9: {
        static const double kRadii[] = {21, 12, 17, 9, 19, 11, 15, 7};
        for (int32_t k = 0; k < 8; k++) {
            const double a0 = k * kPi / 4, a1 = (k + 1) * kPi / 4;
            Points sector = {{24, 24}};
            for (int32_t s = 0; s <= 6; s++) {
                const double a = a0 + (a1 - a0) * s / 6;
                sector.push_back({24 + kRadii[k] * std::cos(a), 24 + kRadii[k] * std::sin(a)});
            }
            r.Paint(M48().Polygon(sector), k % 2 ? D_SILVER : D_MID, D_BLACK);
        }
        break;
    }
    }
}

std::vector<std::string> DistributionXpm(int32_t index)
{
    PictureRaster r(48, 48);
    DrawDistribution(r, index);
    bool used[6] = {true, false, false, false, false, false};
    for (int32_t y = 0; y < 48; y++)
        for (int32_t x = 0; x < 48; x++) used[r.At(x, y)] = true;
    // Renumber the colours to those used, keeping their order.
    uint8_t renumbered[6] = {0};
    std::vector<std::string> colours;
    for (uint8_t k = 0; k < 6; k++)
        if (used[k]) {
            renumbered[k] = static_cast<uint8_t>(colours.size());
            colours.push_back(kDistributionColours[k]);
        }
    for (int32_t y = 0; y < 48; y++)
        for (int32_t x = 0; x < 48; x++) r.Set(x, y, renumbered[r.At(x, y)]);
    return PictureXpm(r, colours, 1);
}

// ---- The tables: the XPM text of every picture, made once at start-up and kept for the
// program's life.

struct StoredPicture {
    std::vector<std::string> lines;
    std::vector<const char*> pointers;
};

const char* const* Keep(std::vector<std::string> lines)
{
    static std::vector<StoredPicture*> kept;
    auto* picture = new StoredPicture{std::move(lines), {}};
    for (const std::string& line : picture->lines) picture->pointers.push_back(line.c_str());
    kept.push_back(picture);
    return picture->pointers.data();
}

struct PictureTables {
    PictureTables()
    {
        for (int32_t k = 0; k < HATCH_IMAGE_COUNT; k++)
            g_hatchImages[k] = Keep(PictureXpm(HatchRaster(k), k == 0 ? std::vector<std::string>{"None"}
                                                                      : std::vector<std::string>{"None", "#000000"}, 1));
        for (int32_t k = 0; k < TEXTURE_IMAGE_COUNT; k++) g_textureImages[k] = Keep(TextureXpm(k));
        for (int32_t k = 0; k < SYMBOL_IMAGE_COUNT; k++) g_symbolImages[k] = Keep(SymbolXpm(k));
        for (int32_t k = 0; k < OPENING_IMAGE_COUNT; k++) g_openingImages[k] = Keep(OpeningXpm(k));
        for (int32_t k = 0; k < DISTRIBUTION_IMAGE_COUNT; k++) g_distributionImages[k] = Keep(DistributionXpm(k));
    }
};
const PictureTables kTables;

}  // namespace

const PictureSetShape& PictureSetOf(PictureSet set)
{
    static const PictureSetShape kShapes[] = {
        {g_hatchImages, HATCH_IMAGE_COUNT, 16, 16, 0},
        {g_textureImages, TEXTURE_IMAGE_COUNT, 32, 16, 0},
        {g_symbolImages, SYMBOL_IMAGE_COUNT, 24, 24, 26},
        {g_openingImages, OPENING_IMAGE_COUNT, 64, 64, 64},
        {g_distributionImages, DISTRIBUTION_IMAGE_COUNT, 48, 48, 48},
    };
    return kShapes[set];
}

int32_t PictureIndex(PictureSet set, double stored)
{
    const double whole = std::trunc(stored);
    if (!(whole >= 0.0 && whole < PictureSetOf(set).count)) return 0;
    return static_cast<int32_t>(whole);
}
