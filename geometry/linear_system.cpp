#include "geometry/linear_system.h"

#include <cmath>
#include <cstdlib>
#include <utility>

LinearSystem* LinearSystemCreate()
{
    return static_cast<LinearSystem*>(std::calloc(1, sizeof(LinearSystem)));
}

static void FreeArrays(LinearSystem* s)
{
    if (s->a)
        for (uint32_t i = 0; i < s->n; i++) std::free(s->a[i]);
    std::free(s->a);
    std::free(s->x);
    std::free(s->b);
    s->a = nullptr;
    s->x = s->b = nullptr;
    s->n = 0;
}

int32_t LinearSystemInit(LinearSystem* s, uint32_t n, void*, void*)
{
    // Re-initialising must not leak the arrays of an earlier size.
    FreeArrays(s);
    if (n == 0) return 1;
    s->a = static_cast<double**>(std::calloc(n, sizeof(double*)));
    s->x = static_cast<double*>(std::calloc(n, sizeof(double)));
    s->b = static_cast<double*>(std::calloc(n, sizeof(double)));
    s->n = n;
    bool ok = s->a && s->x && s->b;
    for (uint32_t i = 0; ok && i < n; i++) {
        s->a[i] = static_cast<double*>(std::calloc(n, sizeof(double)));
        if (!s->a[i]) ok = false;
        else s->a[i][i] = 1.0;
    }
    if (!ok) {
        FreeArrays(s);
        return 0;
    }
    return 1;
}

void LinearSystemPivot(LinearSystem* s)
{
    for (uint32_t i = 0; i < s->n; i++) {
        if (s->a[i][i] != 0.0) continue;
        for (uint32_t j = 0; j < s->n; j++) {
            if (j == i || s->a[j][i] == 0.0 || s->a[i][j] == 0.0) continue;
            double* row = s->a[i];
            s->a[i] = s->a[j];
            s->a[j] = row;
            double t = s->b[i];
            s->b[i] = s->b[j];
            s->b[j] = t;
            break;
        }
    }
}

int32_t LinearSystemSolve(LinearSystem* s)
{
    uint32_t n = s->n;
    for (uint32_t i = 0; i < n; i++) {
        // Partial pivoting: the largest entry of the column below takes the diagonal, so that
        // a zero met during the elimination of a solvable system does not stop it.
        uint32_t p = i;
        for (uint32_t j = i + 1; j < n; j++)
            if (std::fabs(s->a[j][i]) > std::fabs(s->a[p][i])) p = j;
        // Every pivot, the last one included, is tested before x is written.
        if (s->a[p][i] == 0.0) return 1;
        if (p != i) {
            std::swap(s->a[p], s->a[i]);
            std::swap(s->b[p], s->b[i]);
        }
        for (uint32_t j = i + 1; j < n; j++) {
            double f = s->a[j][i] / s->a[i][i];
            for (uint32_t k = i; k < n; k++) s->a[j][k] -= f * s->a[i][k];
            s->b[j] -= f * s->b[i];
        }
    }
    // Only the unknowns already found enter the sum: x[i] itself may hold an earlier solve's value.
    for (uint32_t i = n; i-- > 0;) {
        double sum = 0.0;
        for (uint32_t k = i + 1; k < n; k++) sum += s->a[i][k] * s->x[k];
        s->x[i] = (s->b[i] - sum) / s->a[i][i];
    }
    return 0;
}

void LinearSystemDestroy(LinearSystem** system)
{
    if (!*system) return;
    FreeArrays(*system);
    std::free(*system);
    *system = nullptr;
}
