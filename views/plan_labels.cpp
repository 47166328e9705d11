/*
 * Turns model values into the texts, sizes and points the plan overlay needs, without drawing
 * anything itself. The functions hold no state, so they can be called in any order. A missing
 * element, a line without length or an unusable layout gives a null, zero or empty result.
 */
#include "views/plan_labels.h"

#include <cmath>
#include <cstdio>

#include "model/element.h"
#include "model/optimiser.h"

std::string PlanFormatDecimals(double value, int32_t decimals)
{
    char text[64];
    // The decimals are clamped to 0..12, and the print is bounded by the buffer, so a huge value
    // is cut short instead of overrunning it.
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals > 12 ? 12 : decimals, value);
    return text;
}

const char* PlanFirstAttribute(const ElementHeader* element)
{
    if (!element || !element->attributes || element->attributes->count == 0) return nullptr;
    return static_cast<const char*>(ListItemAt(element->attributes, 0));
}

PlanDimensionLabel PlanDimensionLabelOf(const Vec4& start, const Vec4& end, const char* attribute, int32_t decimals)
{
    Vec4 v;
    Vec4Subtract(&v, &end, &start);
    PlanDimensionLabel label;
    label.angle = RadToDeg(std::atan2(v.y, v.x));
    label.text = attribute && *attribute ? attribute : PlanFormatDecimals(Vec4Length(&v), decimals);
    return label;
}

void PlanLabelCentring(const Vec4& lineA, const Vec4& lineB, int32_t textWidth, int32_t* dx, int32_t* dy)
{
    Vec4 v, u;
    Vec4Subtract(&v, &lineB, &lineA);
    double length = Vec4Length(&v);
    // Written as a negation so that a NaN length also takes this exit, before the division below.
    if (!(length > 0.0)) {
        *dx = *dy = 0;
        return;
    }
    // Half the text width back along the line: width 40 on a line running right gives (-20, 0).
    Vec4Scale(&u, &v, -textWidth / 2.0 / length);
    *dx = static_cast<int32_t>(u.x);
    *dy = static_cast<int32_t>(u.y);
}

int32_t PlanTextPointSize(double height, double unitsPerPixel)
{
    // Height 2.5 at 0.05 units per pixel gives 2.5 * 0.8 / 0.05 = 40 points.
    double pt = unitsPerPixel > 0.0 ? height * 0.8 / unitsPerPixel : height;
    // Beyond any drawable size, and NaN, draws nothing rather than overflowing.
    if (!(pt < 10000.0)) return 0;
    return static_cast<int32_t>(pt);
}

uint32_t PlanCameraPathSamples(uint32_t frames, uint32_t cameras)
{
    if (cameras < 2) return 0;
    // 250 frames over 4 cameras give 250 / 3 = 83 samples per span.
    uint32_t s = frames / (cameras - 1);
    return s < cameras ? cameras : s;
}

std::vector<Vec4> PlanCameraBody(double ex, double ey, double g)
{
    static const double corners[8][2] = {{0, 5}, {-5, 2}, {-5, 5}, {-15, 5}, {-15, -5}, {-5, -5}, {-5, -2}, {0, -5}};
    double cg = std::cos(g), sg = std::sin(g);
    std::vector<Vec4> body;
    for (const auto& c : corners) {
        body.push_back(Vec4Make(std::trunc(ex + c[0] * cg - c[1] * sg), std::trunc(ey + c[0] * sg + c[1] * cg), 0.0));
    }
    return body;
}

std::vector<PlanRectangle> PlanSpaceLayout(const Chromosome* best, int32_t spaces, int32_t rows,
                                           const BoundingBox& box, double cell)
{
    std::vector<PlanRectangle> rects;
    if (!best || rows == 0 || spaces <= 0 || !best->genes || best->count < 4 * spaces) return rects;
    for (int32_t i = 0; i < spaces; ++i) {
        const int32_t* g = best->genes + 4 * i;
        PlanRectangle r;
        r.min = Vec4Make(box.min.x + g[0] * cell, box.min.y + g[1] * cell, 0.0);
        r.max = Vec4Make(box.min.x + (g[0] + g[2]) * cell, box.min.y + (g[1] + g[3]) * cell, 0.0);
        rects.push_back(r);
    }
    return rects;
}
