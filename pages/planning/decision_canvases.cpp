// The paints of the solver and relationship-matrix pages, in window pixels over their
// own spaces.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "base/gl_api.h"
#include "base/list.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/gl_draw.h"
#include "model/messages.h"
#include "model/palette.h"
#include "model/skill.h"
#include "model/space.h"
#include "pages/planning/decision_geometry.h"
#include "pages/planning/page_canvases.h"
#include "widgets/drawing.h"
#include "widgets/gl/planning_overlay.h"

namespace {

const float SELECTION[3] = {0.0f, 0.8f, 0.8f};

void Outline(bool selected)
{
    if (selected) glColor3fv(SELECTION);
    else glColor3f(0, 0, 0);
}

void DrawSkill(const PlanningPaint& p, const SkillRecord* skill, const wxString& variable)
{
    const int32_t P = skill->premiseCount, C = skill->consequenceCount;
    const int32_t n = SkillBoxRows(P, C);
    const Vec4& at = skill->position;
    double ax = 0, ay = 0, bx = 0, by = 0, hx = 0, hy = 0;
    if (!PlanningProject(p, at, &ax, &ay) ||
        !PlanningProject(p, Vec4Make(at.x + SKILL_BOX_WIDTH, at.y + SKILL_ROW_HEIGHT * n, 0), &bx, &by) ||
        !PlanningProject(p, Vec4Make(at.x, at.y + SKILL_ROW_HEIGHT * (n - 1), 0), &hx, &hy))
        return;
    const int32_t boxW = Trunc(bx - ax), rowH = Trunc((by - ay) / n);
    Outline(skill->selected != 0);
    glBegin(GL_LINE_STRIP);
    glVertex2d(ax, ay);
    glVertex2d(bx, ay);
    glVertex2d(bx, by);
    glVertex2d(ax, by);
    glVertex2d(ax, ay);
    glEnd();
    const double k = static_cast<double>(rowH) * (n - 1);
    PlanningLine(ax, ay + k, ax + boxW, ay + k);
    const wxString header = wxString::FromUTF8(SkillHeaderText(skill->name, P, C, skill->network != nullptr,
                                                               skill->finalError,
                                                               skill->rows ? static_cast<int32_t>(skill->rows->count) : 0));
    const int32_t th = PlanningTextSize(p, header).y;
    PlanningText(p, header, Trunc(hx) + 5, Trunc(Trunc(hy) + rowH / 2 - th / 2), 0);
    // Variable i in the i-th row under the header, centred in it as the header is (the
    // view's y runs upward, so the rows count down from the top).
    for (int32_t i = 1; i < n; ++i) {
        const int32_t y = Trunc(ay) + (n - 1 - i) * rowH + rowH / 2 - th / 2;
        if (i <= P) PlanningText(p, variable + wxString::Format(" %d", i), Trunc(ax) + 5, y, 0);
        if (i <= C) {
            const wxString label = variable + wxString::Format(" %d", P + i);
            PlanningText(p, label, Trunc(ax) + boxW - PlanningTextSize(p, label).x - 5, y, 0);
        }
    }
}

void Disc(double x, double y, int32_t radius, float grey)
{
    glColor3f(grey, grey, grey);
    GlDrawCircle(Trunc(x), Trunc(y), radius, 64, GLC_FILL);
}

void DrawSpaceRow(const PlanningPaint& p, const SpaceRecord* space, int32_t k, int32_t points)
{
    const double L = CRITERIA_LABEL_WIDTH, c = CRITERIA_CELL;
    const Vec4 model[5] = {Vec4Make(0, k * c, 0), Vec4Make(L, k * c, 0), Vec4Make(L + c / 2, k * c + c / 2, 0),
                           Vec4Make(L, (k + 1) * c, 0), Vec4Make(0, (k + 1) * c, 0)};
    double x[5], y[5];
    for (int i = 0; i < 5; ++i)
        if (!PlanningProject(p, model[i], &x[i], &y[i])) return;
    const bool selected = space->selected != 0;
    const double swatch = x[0] + (x[1] - x[0]) / 20;
    if (selected) {
        glColor3fv(SELECTION);
    } else {
        uint8_t r = 0, g = 0, b = 0;
        PaletteGetRgb(static_cast<uint32_t>(space->flood), &r, &g, &b);
        glColor3ub(r, g, b);
    }
    glBegin(GL_QUADS);
    glVertex2d(x[0], y[0]);
    glVertex2d(swatch, y[0]);
    glVertex2d(swatch, y[4]);
    glVertex2d(x[4], y[4]);
    glEnd();
    Outline(selected);
    for (int i = 0; i < 5; ++i) PlanningLine(x[i], y[i], x[(i + 1) % 5], y[(i + 1) % 5]);
    PlanningLine(swatch, y[0], swatch, y[4]);
    if (points > 0)
        PlanningText(p, wxString::FromUTF8(CriteriaLabelText(space->name, space->area)),
                     Trunc(x[0] + (x[1] - x[0]) / 10), Trunc(y[0]) + 3, 0, points);
    int32_t j = 0;
    for (ListNode* n = k >= 1 && space->relations ? space->relations->head : nullptr; n; n = n->next, ++j) {
        double cell[5][2], px[5], py[5];
        CriteriaCellPoints(k, j, cell);
        bool projected = true;
        for (int i = 0; i < 5; ++i) projected = projected && PlanningProject(p, Vec4Make(cell[i][0], cell[i][1], 0), &px[i], &py[i]);
        if (!projected) continue;
        glColor3f(0, 0, 0);
        PlanningLine(px[1], py[1], px[2], py[2]);
        PlanningLine(px[2], py[2], px[3], py[3]);
        Disc(px[4], py[4], Trunc((px[2] - px[1]) / 2), CriteriaRelationGrey(*static_cast<int32_t*>(n->item)));
    }
}

void Legend(const PlanningPaint& p)
{
    const int32_t messages[3] = {863, 793, 627};
    const bool arabic = g_language == 1;
    for (int32_t i = 0; i < 3; ++i) {
        Disc(arabic ? p.w - 30 : 30, p.h - 30 - 20 * i, 5, CriteriaRelationGrey(i));
        glColor3f(0, 0, 0);
        PlanningText(p, wxString(GetMessageRaw(messages[i])), arabic ? p.w - 70 : 40, p.h - 35 - 20 * i, 0);
    }
}

}  // namespace

qoSolverCanvas::qoSolverCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : qoPlanningCanvas(parent, id, VIEW_SOLVER, 3, pos, size, 0x10001)
{
}

void qoSolverCanvas::Draw(int32_t width, int32_t height)
{
    PlanningOverlayPaint(width, height, VIEW_SOLVER, [](const PlanningPaint& p) {
        const wxString variable(GetMessageRaw(867));
        for (ListNode* n = (g_document->skills ? g_document->skills->head : nullptr); n; n = n->next)
            DrawSkill(p, static_cast<SkillRecord*>(n->item), variable);
    });
}

qoCriteriaCanvas::qoCriteriaCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : qoPlanningCanvas(parent, id, VIEW_CRITERIA, 4, pos, size, 0x10001)
{
}

void qoCriteriaCanvas::Draw(int32_t width, int32_t height)
{
    PlanningOverlayPaint(width, height, VIEW_CRITERIA, [this](const PlanningPaint& p) {
        const double step = g_document->grid.x > 0 ? g_document->grid.x : 1.0;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (PlanningProject(p, Vec4Make(0, 0, 0), &x0, &y0) && PlanningProject(p, Vec4Make(step, 0, 0), &x1, &y1) &&
            x1 != x0)
            m_unitsPerPixel = step / std::fabs(x1 - x0);
        const int32_t points = CriteriaLabelPoints(m_unitsPerPixel);
        int32_t k = 0;
        for (ListNode* n = (g_document->spaces ? g_document->spaces->head : nullptr); n; n = n->next, ++k)
            DrawSpaceRow(p, static_cast<SpaceRecord*>(n->item), k, points);
        Legend(p);
    });
}
