#include "geometry/path_smoothing.h"

#include <cstddef>
#include <vector>

#include "base/work.h"
#include "base/work_prices.h"

namespace {

void FreePath(void** slot) { PathDestroy(reinterpret_cast<PathRecord**>(slot)); }

// A negative resolution would step the parameter backwards for ever.
int32_t Resolution(int32_t n) { return n < 1 ? 1 : n; }

void Append(PathRecord* path, const Vec4& position)
{
    PointNode* node = PointNodeCreate();
    if (!node) return;
    node->position = position;
    if (!ListAppend(path->points, node)) PointNodeDestroy(&node);
}

const Vec4* LastPosition(const PathRecord* path)
{
    return path->points->tail ? &static_cast<const PointNode*>(path->points->tail->item)->position : nullptr;
}

const Vec4* FirstPosition(const PathRecord* path)
{
    return path->points->head ? &static_cast<const PointNode*>(path->points->head->item)->position : nullptr;
}

std::vector<const Vec4*> Positions(const PathRecord* path)
{
    std::vector<const Vec4*> out;
    out.reserve(path->points->count);
    for (const PointNode* p : ListItems<PointNode>(path->points)) out.push_back(&p->position);
    return out;
}

List* GridList() { return ListCreate(ListComparePointer, FreePath); }

std::vector<std::vector<const Vec4*>> GridPositions(const List* grid)
{
    std::vector<std::vector<const Vec4*>> rows;
    for (const PathRecord* t : ListItems<PathRecord>(grid)) rows.push_back(Positions(t));
    return rows;
}

// Unit normal of the grid cell h l g m (h, l along one transversal, m, g beside them on the next).
Vec4 CellNormal(const Vec4* h, const Vec4* l, const Vec4* g, const Vec4* m)
{
    Vec4 n1, n2, n;
    Vec4PlaneNormal(&n1, h, l, g);
    Vec4PlaneNormal(&n2, h, g, m);
    Vec4Add(&n, &n1, &n2);
    Vec4Normalize(&n, &n);
    return n;
}

// Unit normal at grid point (i, j) from the triangles the point makes with its neighbours
// in the one, two or four cells around it, all turned to the side of CellNormal.
Vec4 PointNormal(const std::vector<std::vector<const Vec4*>>& rows, size_t i, size_t j)
{
    Vec4 sum{0, 0, 0, 1};
    const Vec4* p = rows[i][j];
    for (long di = -1; di <= 1; di += 2) {
        if ((di < 0 && i == 0) || (di > 0 && i + 1 >= rows.size())) continue;
        const std::vector<const Vec4*>& across = rows[i + di];
        if (j >= across.size()) continue;
        for (long dj = -1; dj <= 1; dj += 2) {
            if ((dj < 0 && j == 0) || (dj > 0 && j + 1 >= rows[i].size())) continue;
            const Vec4* along = rows[i][j + dj];
            Vec4 n;
            if (di * dj > 0) Vec4PlaneNormal(&n, p, along, across[j]);
            else Vec4PlaneNormal(&n, p, across[j], along);
            Vec4Add(&sum, &sum, &n);
        }
    }
    Vec4Normalize(&sum, &sum);
    sum.w = 1;
    return sum;
}

// PathCurveThrough, one unit of work per sample on meter when there is one; null when the
// meter says stop.
PathRecord* CurveThrough(const Vec4* p0, const Vec4* p1, const Vec4* p2, int32_t n, WorkMeter* meter)
{
    PathRecord* path = PathCreate();
    if (!path || !p0 || !p1) return path;
    n = Resolution(n);
    auto stop = [&]() {
        if (!meter || !meter->Step(PATH_SAMPLE_WORK)) return false;
        PathDestroy(&path);
        return true;
    };
    // Parameters come from the sample index, so t = 1 is always reached exactly.
    if (!p2) {
        for (int32_t j = 0; j <= n; j++) {
            if (stop()) return nullptr;
            Vec4 s;
            Vec4Lerp(&s, p0, p1, double(j) / n);
            Append(path, s);
        }
        return path;
    }
    Vec4 mid, r;
    Vec4Lerp(&mid, p0, p2, 0.5);
    Vec4Lerp(&r, &mid, p1, 2);
    const int32_t count = 2 * n;
    for (int32_t j = 0; j <= count; j++) {
        if (stop()) return nullptr;
        double t = double(j) / count;
        Vec4 a, b, s;
        Vec4Lerp(&a, p0, &r, t);
        Vec4Lerp(&b, &r, p2, t);
        Vec4Lerp(&s, &a, &b, t);
        Append(path, s);
    }
    return path;
}

}  // namespace

PathRecord* PathCurveThrough(const Vec4* p0, const Vec4* p1, const Vec4* p2, int32_t n)
{
    return CurveThrough(p0, p1, p2, n, nullptr);
}

PathRecord* PathSmooth(const PathRecord* path, int32_t n)
{
    // PATH_SAMPLE_WORK of work per sample (a point made and listed) and one per point read: a
    // fine resolution asked of a long path is work that the stop seam may end, leaving no
    // path.
    WorkMeter meter;
    std::vector<const Vec4*> p = Positions(path);
    const size_t k = p.size();
    meter.Step(k);
    if (k < 2) return PathCreate();
    if (k == 2 || k == 3) {
        PathRecord* curve = CurveThrough(p[0], p[1], k == 3 ? p[2] : nullptr, n, &meter);
        if (meter.Flush()) PathDestroy(&curve);
        return curve;
    }
    PathRecord* out = PathCreate();
    if (!out) return nullptr;
    n = Resolution(n);
    for (size_t i = 0; i + 1 < k; i++) {
        const Vec4* a = p[i == 0 ? 0 : i - 1];
        const Vec4* d = p[i + 2 < k ? i + 2 : k - 1];
        for (int32_t j = 0; j < n; j++) {
            if (meter.Step(PATH_SAMPLE_WORK)) {
                PathDestroy(&out);
                return nullptr;
            }
            Vec4 s;
            Vec4CatmullRom(&s, a, p[i], p[i + 1], d, double(j) / n);
            const Vec4* last = LastPosition(out);
            if (!last || Vec4Distance(&s, last) > EPSILON) Append(out, s);
        }
    }
    const Vec4* last = LastPosition(out);
    if (!last || Vec4Distance(p[k - 1], last) > EPSILON) Append(out, *p[k - 1]);
    // What is charged last is asked about too: many short smoothings in a row stop as one
    // long one does.
    if (meter.Flush()) PathDestroy(&out);
    return out;
}

PathRecord* PathSmoothClosed(const PathRecord* path, int32_t n)
{
    WorkMeter meter;  // as PathSmooth
    std::vector<const Vec4*> p = Positions(path);
    const size_t k = p.size();
    meter.Step(k);
    PathRecord* out = PathCreate();
    if (!out || k < 3) return out;
    n = Resolution(n);
    for (size_t i = 0; i < k; i++) {
        const Vec4* a = p[(i + k - 1) % k];
        const Vec4* b = p[i];
        const Vec4* c = p[(i + 1) % k];
        const Vec4* d = p[(i + 2) % k];
        for (int32_t j = 0; j < n; j++) {
            if (meter.Step(PATH_SAMPLE_WORK)) {
                PathDestroy(&out);
                return nullptr;
            }
            Vec4 s;
            Vec4CatmullRom(&s, a, b, c, d, double(j) / n);
            const Vec4* last = LastPosition(out);
            const Vec4* first = FirstPosition(out);
            if (!last || (Vec4Distance(&s, last) > EPSILON && Vec4Distance(&s, first) > EPSILON)) Append(out, s);
        }
    }
    if (meter.Flush()) PathDestroy(&out);
    return out;
}

List* PathGridCreate(const Vec4* p0, const Vec4* p1, const Vec4* p2, const Vec4* p3, const Vec4* p4, const Vec4* p5,
                     const Vec4* p6, const Vec4* p7, const Vec4* p8, int32_t nu, int32_t nv)
{
    List* grid = GridList();
    if (!grid) return nullptr;
    PathRecord* a = PathCurveThrough(p0, p1, p2, nu);
    PathRecord* b = PathCurveThrough(p3, p4, p5, nu);
    PathRecord* c = p6 ? PathCurveThrough(p6, p7, p8, nu) : nullptr;
    if (a && b && (c || !p6)) {
        const ListNode* na = a->points->head;
        const ListNode* nb = b->points->head;
        const ListNode* nc = c ? c->points->head : nullptr;
        while (na && nb && (nc || !c)) {
            const Vec4* pa = &static_cast<const PointNode*>(na->item)->position;
            const Vec4* pb = &static_cast<const PointNode*>(nb->item)->position;
            PathRecord* t;
            if (c) {
                t = PathCurveThrough(pa, pb, &static_cast<const PointNode*>(nc->item)->position, nv);
                nc = nc->next;
            } else {
                Vec4 mid;
                Vec4Lerp(&mid, pa, pb, 0.5);
                t = PathCurveThrough(pa, &mid, pb, nv);
            }
            if (t && !ListAppend(grid, t)) PathDestroy(&t);
            na = na->next;
            nb = nb->next;
        }
    }
    PathDestroy(&a);
    PathDestroy(&b);
    PathDestroy(&c);
    return grid;
}

List* PathGridOffset(const Vec4* p0, const Vec4* p1, const Vec4* p2, const Vec4* p3, const Vec4* p4,
                     const Vec4* p5, const Vec4* p6, const Vec4* p7, const Vec4* p8, int32_t nu, int32_t nv,
                     double thickness)
{
    if (thickness < EPSILON) thickness = 1;
    List* out = GridList();
    List* grid = PathGridCreate(p0, p1, p2, p3, p4, p5, p6, p7, p8, nu, nv);
    // The grid the strips are read from is made and dropped here: its guides' and its
    // transversals' samples are charged as any path's, a sample each, and so are the strips'
    // points, with every path made (guides, transversals, strips); told to stop, no strip is
    // made.
    uint64_t samples = 0, paths = 0;
    if (grid) {
        paths = (p6 ? 3 : 2) + 2 * grid->count;
        for (const PathRecord* t : ListItems<const PathRecord>(grid)) samples += (p6 ? 3 : 2) + 2 * t->points->count;
    }
    if (!out || !grid || WorkShouldStop(PATH_SAMPLE_WORK * samples + PATH_MADE_WORK * paths)) {
        if (out) ListDestroy(&out);
        if (grid) ListDestroy(&grid);
        return nullptr;
    }
    for (const ListNode* row = grid->head; row && row->next; row = row->next) {
        PathRecord* strip = PathCreate();
        if (!strip) continue;
        const ListNode* nt = static_cast<const PathRecord*>(row->item)->points->head;
        const ListNode* nextRow = static_cast<const PathRecord*>(row->next->item)->points->head;
        for (; nt && nt->next && nextRow && nextRow->next; nt = nt->next, nextRow = nextRow->next) {
            const Vec4* h = &static_cast<const PointNode*>(nt->item)->position;
            const Vec4* l = &static_cast<const PointNode*>(nt->next->item)->position;
            const Vec4* m = &static_cast<const PointNode*>(nextRow->item)->position;
            const Vec4* g = &static_cast<const PointNode*>(nextRow->next->item)->position;
            Vec4 normal = CellNormal(h, l, g, m);
            Vec4 centre;
            Vec4Lerp(&centre, h, g, 0.5);
            Vec4Scale(&normal, &normal, thickness);
            Vec4Add(&centre, &centre, &normal);
            centre.w = h->w;
            Append(strip, centre);
        }
        if (!ListAppend(out, strip)) PathDestroy(&strip);
    }
    ListDestroy(&grid);
    return out;
}

List* PathGridShell(const Vec4* p0, const Vec4* p1, const Vec4* p2, const Vec4* p3, const Vec4* p4,
                    const Vec4* p5, const Vec4* p6, const Vec4* p7, const Vec4* p8, int32_t nu, int32_t nv,
                    double thickness)
{
    if (thickness < EPSILON) thickness = 1.0;
    nu = Resolution(nu);
    nv = Resolution(nv);
    List* grid = PathGridCreate(p0, p1, p2, p3, p4, p5, p6, p7, p8, nu, nv);
    if (!grid) return nullptr;
    const std::vector<std::vector<const Vec4*>> rows = GridPositions(grid);
    const Vec4* in[9] = {p0, p1, p2, p3, p4, p5, p6, p7, p8};
    Vec4 moved[9];
    const Vec4* args[9] = {};
    const int guides = p6 ? 3 : 2;
    for (int g = 0; g < guides; g++) {
        for (int b = 0; b < 3; b++) {
            const Vec4* p = in[3 * g + b];
            if (!p) continue;
            args[3 * g + b] = p;
            if (rows.empty()) continue;
            // Point b of a guide lies on transversal 0, nu or 2nu; the first guide runs along
            // the transversals' first samples, the last along their last, a middle one at the middle.
            size_t i = size_t(b) * size_t(nu);
            if (i >= rows.size()) i = rows.size() - 1;
            const size_t last = rows[i].size();
            if (last == 0) continue;
            size_t j = g == 0 ? 0 : (g == guides - 1 ? last - 1 : (last - 1) / 2);
            Vec4 n = PointNormal(rows, i, j);
            Vec4Scale(&n, &n, thickness);
            Vec4Add(&moved[3 * g + b], p, &n);
            moved[3 * g + b].w = p->w;
            args[3 * g + b] = &moved[3 * g + b];
        }
    }
    ListDestroy(&grid);
    return PathGridCreate(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], nu, nv);
}
