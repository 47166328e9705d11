// The schedule page's paint: date grid, dependency lines, task bars with their completion
// and labels, then the pointer's feedback, all in window pixels over the schedule space.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <ctime>


#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/solar.h"
#include "model/dependency.h"
#include "model/document.h"
#include "model/gl_draw.h"
#include "model/messages.h"
#include "model/task.h"
#include "pages/planning/page_canvases.h"
#include "pages/planning/schedule_dates.h"
#include "pages/planning/schedule_labels.h"
#include "pages/planning/schedule_tasks.h"
#include "widgets/drawing.h"
#include "widgets/gl/gl_text.h"
#include "widgets/gl/planning_overlay.h"
#include "widgets/pointer_moves.h"

namespace {

constexpr int32_t SCHEDULE_TRANSFORM = 2;
constexpr int32_t TEXT_POINTS = 8;
const float SELECTION[3] = {0.0f, 0.8f, 0.8f};
const float GRID_GREY = 0.75f;
// Pixels beyond the top and bottom edges within which texts still take part in the layout.
constexpr double OFF_WINDOW = 60;

using SchedulePaint = PlanningPaint;

bool Project(const PlanningPaint& p, const Vec4& v, double* x, double* y) { return PlanningProject(p, v, x, y); }

int32_t TextHeight(const PlanningPaint& p, const wxString& text) { return PlanningTextSize(p, text, TEXT_POINTS).y; }

void Text(const PlanningPaint& p, const wxString& text, int32_t x, int32_t y, int32_t angle)
{
    PlanningText(p, text, x, y, angle, TEXT_POINTS);
}

void Line(double x1, double y1, double x2, double y2) { PlanningLine(x1, y1, x2, y2); }

CivilDate Today()
{
    const time_t now = ClockNow();
    struct tm local {};
    localtime_r(&now, &local);
    return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void DateGrid(const SchedulePaint& p, double originX, double ppd)
{
    const Vec4& s = g_document->startDate;
    const CivilDate project{static_cast<int32_t>(s.x), static_cast<int32_t>(s.y), static_cast<int32_t>(s.z)};
    const CivilDate sun{g_siteSun.year, g_siteSun.month, g_siteSun.day};
    const ScheduleGrid grid = ScheduleGridOf(originX, ppd, p.w, project, Today(), sun);
    const bool daily = ScheduleGridModeOf(ppd) == SCHEDULE_GRID_DAYS;
    for (const ScheduleDayLine& day : grid.days) {
        if (day.today) glColor3f(0, 0, 0);
        else glColor3f(GRID_GREY, GRID_GREY, GRID_GREY);
        Line(day.x, 0, day.x, p.h);
        if (day.initial) {
            const wxString initial = wxString(GetMessageRaw(day.initial));
            Text(p, initial, Trunc(day.x) + 5, p.h - TextHeight(p, initial) - 10, 0);
        }
        if (day.dated) {
            const wxString date = wxString::FromUTF8(CivilDateText(day.date));
            const int32_t th = TextHeight(p, date);
            Text(p, date, Trunc(day.x), daily ? p.h - th - 20 : p.h - th, -90);
        }
    }
    glColor3f(GRID_GREY, GRID_GREY, GRID_GREY);
    for (const ScheduleHourLine& hour : grid.hours) {
        Line(hour.x, 0, hour.x, p.h);
        const wxString label = wxString::FromUTF8(hour.label);
        Text(p, label, Trunc(hour.x), p.h - TextHeight(p, label) - 25, 90);
    }
}

void Dependencies(const SchedulePaint& p)
{
    for (ListNode* n = (g_document->dependencies ? g_document->dependencies->head : nullptr); n; n = n->next) {
        const auto* dependency = static_cast<const DependencyRecord*>(n->item);
        Vec4 from = Vec4Make(0, 0, 0), to = Vec4Make(0, 0, 0);
        DependencyEndPoints(dependency, &from, &to);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!Project(p, from, &x1, &y1) || !Project(p, to, &x2, &y2)) continue;
        if (dependency->selected) glColor3fv(SELECTION);
        else if (DependencyIsRespected(dependency)) glColor3f(0, 0, 0);
        else glColor3f(1, 0, 0);
        Line(x1, y1, x2, y2);
    }
}

// The bars, then their labels and completions laid out so that none covers another (the
// root tasks of a merged project share their dates and rows). Returns the texts' boxes.
std::vector<ScheduleLabelBox> Tasks(const SchedulePaint& p)
{
    const auto texts = ScheduleTaskTexts(g_document->tasks);
    std::vector<ScheduleLabelRequest> requests;
    std::vector<ScheduleLabelObstacle> bars;
    std::vector<bool> selectedText;
    for (ListNode* n = (g_document->tasks ? g_document->tasks->head : nullptr); n; n = n->next) {
        const auto* task = static_cast<const TaskRecord*>(n->item);
        double sx = 0, sy = 0, ex = 0, ey = 0;
        if (!Project(p, task->start, &sx, &sy) || !Project(p, task->end, &ex, &ey)) continue;
        sx = static_cast<float>(sx), sy = static_cast<float>(sy);
        ex = static_cast<float>(ex), ey = static_cast<float>(ey);
        const double length = ex - sx;
        const ScheduleTaskText& text = texts.at(task);
        const double percent = text.completion;
        const double v = percent / 100.0 * length;
        const bool selected = task->selected != 0;
        if (selected) glColor3fv(SELECTION);
        else glColor3f(0, 0, 0);
        glLineWidth(8);
        Line(sx, sy, ex, ey);
        double from = 0, to = 0;
        // No completion yet: nothing to show inside the bar (a stub would run backwards).
        if (ScheduleCompletionSpan(sx, v, &from, &to)) {
            if (!selected) glColor3f(1, 1, 1);
            glLineWidth(4);
            Line(from, sy, to, ey);
        }
        glLineWidth(1);
        // The bar's 8 pixels of line, which moved texts keep off.
        bars.push_back(ScheduleLabelObstacle{std::min(sx, ex), sy - 4, std::fabs(ex - sx), 8});
        const char* attribute = task->attributes && task->attributes->count
                                    ? static_cast<const char*>(task->attributes->head->item)
                                    : "";
        ScheduleLabelRequest label;
        label.text = ScheduleTaskLabel(text.outline, task->start.x, task->end.x, attribute ? attribute : "");
        label.x = Trunc(sx);
        label.y = Trunc(sy) + 5;
        label.step = 1;
        // Along its bar, past the labels of tasks that share its place.
        label.slideTo = std::max(sx, ex);
        ScheduleLabelRequest completion;
        completion.text = ScheduleCompletionText(percent);
        completion.x = Trunc(sx) + Trunc(v);
        completion.y = Trunc(sy) - TextHeight(p, wxString::FromUTF8(completion.text)) - 10;
        completion.step = -1;
        completion.slideTo = std::max(sx, ex);
        // Texts far off the window are not laid out: a long schedule pays for what shows.
        for (const ScheduleLabelRequest* r : {&label, &completion}) {
            if (r->x > p.w || r->y > p.h + OFF_WINDOW || r->y < -OFF_WINDOW) continue;
            requests.push_back(*r);
            selectedText.push_back(selected);
        }
    }
    std::vector<ScheduleLabelBox> boxes = ScheduleLabelLayout(requests, [&p](const std::string& text, double* w, double* h) {
        const wxSize size = PlanningTextSize(p, wxString::FromUTF8(text), TEXT_POINTS);
        *w = size.x;
        *h = size.y;
    }, bars);
    for (size_t k = 0; k < boxes.size(); k++) {
        if (!boxes[k].drawn) continue;
        if (selectedText[k]) glColor3fv(SELECTION);
        else glColor3f(0, 0, 0);
        Text(p, wxString::FromUTF8(boxes[k].shown), Trunc(boxes[k].x), Trunc(boxes[k].y), 0);
    }
    return boxes;
}

}  // namespace

qoScheduleCanvas::qoScheduleCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : qoPlanningCanvas(parent, id, VIEW_SCHEDULE, SCHEDULE_TRANSFORM, pos, size, 0x10001)
{
    // A label cut or left out shows whole as the tooltip under the pointer; the frame
    // still gets every motion for the tools.
    FollowPointer(
        this,
        [this](wxMouseEvent& event) {
            event.Skip();
            const wxString tip = LabelTip(event.GetX(), event.GetY());
            if (tip.empty()) {
                if (GetToolTip()) UnsetToolTip();
            } else if (GetToolTipText() != tip) {
                SetToolTip(tip);
            }
        },
        {wxEVT_MOTION});
}

wxString qoScheduleCanvas::LabelTip(int32_t x, int32_t y) const
{
    // The boxes are in the paint's pixels, counted upward from the bottom.
    return wxString::FromUTF8(ScheduleLabelTip(m_labels, x, GetClientSize().y - y));
}

void qoScheduleCanvas::Draw(int32_t width, int32_t height)
{
    PlanningOverlayPaint(width, height, VIEW_SCHEDULE, [this](const PlanningPaint& p) {
        double o0x = 0, o0y = 0, o1x = 0, o1y = 0;
        Project(p, Vec4Make(0, 0, 0), &o0x, &o0y);
        Project(p, Vec4Make(1, 0, 0), &o1x, &o1y);
        const double ppd = std::fabs(static_cast<float>(o1x) - static_cast<float>(o0x));
        glLineStipple(3, 0xAAAA);
        glEnable(GL_LINE_STIPPLE);
        if (g_displayFlags.grid) DateGrid(p, static_cast<float>(o0x), ppd);
        glDisable(GL_LINE_STIPPLE);
        glLineWidth(1);
        Dependencies(p);
        m_labels = Tasks(p);
    });
}
