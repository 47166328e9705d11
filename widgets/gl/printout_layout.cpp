/*
 * Works out where a view lands on a printed page and scales its transform to match. PrintoutArea
 * yields the fitting scale, PrintoutActiveTransform finds the transform to change, and
 * PrintoutScaleView applies the scale to it in place.
 */
#include "widgets/gl/printout_layout.h"

#include <cmath>

#include "base/view_bits.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "widgets/gl/layout_sheet.h"

PrintRect g_printRect;

int32_t PrintoutArea(double w, double h, double vw, double vh, PrintArea* area)
{
    *area = PrintArea();
    // Written as negated comparisons so that a NaN is turned away along with zero and negative
    // sizes.
    if (!(vw > 0) || !(vh > 0) || !(w > 0) || !(h > 0)) return 0;
    double s = h / vh;
    // The smaller ratio wins so that both sides fit. A view of 800 by 600 on a page of 2000 by
    // 1000 gets 1000/600, not 2.5, and left becomes 333.
    if (w / vw < s) s = w / vw;
    area->scale = s;
    area->rect.width = vw * s;
    area->rect.height = vh * s;
    area->rect.x = (w - area->rect.width) * 0.5;
    area->rect.y = (h - area->rect.height) * 0.5;
    area->left = static_cast<int32_t>(std::trunc(area->rect.x));
    area->top = static_cast<int32_t>(std::trunc(area->rect.y));
    area->width = static_cast<int32_t>(std::trunc(area->rect.width));
    area->height = static_cast<int32_t>(std::trunc(area->rect.height));
    return 1;
}

void PrintoutScaleView(ViewTransform* transform, double s)
{
    // Points are row vectors: scaling after the view is a product on the right, and its
    // inverse a product on the left.
    Matrix4 scale, unscale;
    Mat4Identity(&scale);
    Mat4Identity(&unscale);
    // The diagonal entries of x, y and z; s must not be 0, as its reciprocal is taken.
    for (int i : {0, 5, 10}) {
        scale.m[i] = s;
        unscale.m[i] = 1.0 / s;
    }
    Mat4Multiply(&transform->view, &transform->view, &scale);
    Mat4Multiply(&transform->inverse, &unscale, &transform->inverse);
}

ViewTransform* PrintoutActiveTransform()
{
    if (!g_document) return nullptr;
    const int32_t kind = g_document->activeViewKind;
    if (kind == static_cast<int32_t>(VIEW_LAYOUT)) return &g_document->transforms[SHEET_TRANSFORM];
    // Kinds 1 and 2 use transforms 0 and 1. The pointer leads into the document itself, so changes
    // through it alter the live view.
    return kind == 1 || kind == 2 ? &g_document->transforms[kind - 1] : nullptr;
}
