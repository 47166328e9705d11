#include "geometry/flow_solver.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/vector.h"
#include "base/services.h"

namespace {

// A rows x columns array of doubles.
struct Field {
    int32_t rows, columns;
    std::vector<double> values;
    Field(int32_t r, int32_t c, double value) : rows(r), columns(c), values(static_cast<size_t>(r) * c, value) {}
    double& operator()(int32_t i, int32_t j) { return values[static_cast<size_t>(i) * columns + j]; }
};

// The obstacle square spans rows and columns 41..79 where the grid has them.
bool InObstacle(int32_t i, int32_t j) { return i >= 41 && i <= 79 && j >= 41 && j <= 79; }

std::string PathIn(const char* folder, const char* name)
{
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}

// Progress of a run: the larger of the iterations spent and of the way the error went
// down (on a logarithmic scale) from its first value to the threshold.
int32_t ProgressOf(int32_t step, int32_t maxIterations, double firstError, double error)
{
    double byStep = 100.0 * step / maxIterations;
    double byError = 0.0;
    if (firstError > FLOW_THRESHOLD && error > 0 && error < firstError)
        byError = 100.0 * std::log(firstError / error) / std::log(firstError / FLOW_THRESHOLD);
    double p = std::fmin(100.0, std::fmax(byStep, byError));
    return static_cast<int32_t>(p);
}

}  // namespace

uint8_t* FlowSolver::Solve(int32_t w, int32_t h, const char* folder, int32_t maxIterations)
{
    if (w < 1 || h < 1) return nullptr;
    uint8_t* picture = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) * h * 3));
    if (!picture) return nullptr;
    const int32_t nx = w + 1, ny = h + 1;
    const double D = FLOW_GRID_STEP, dt = FLOW_TIME_STEP, nu = FLOW_VISCOSITY, delta = FLOW_RELAXATION;

    Field u(h + 2, w + 1, 0.0), v(h + 1, w + 2, 0.0), p(h + 2, w + 2, 1.0);
    for (int32_t i = 0; i < u.rows; i++) u(i, 0) = 1.0;
    Field un = u, vn = v, pn = p;

    std::printf("Domaine size width %d, height %d\n", nx, ny);
    int32_t step = 1;
    double error = 1.0, firstError = -1.0;
    time_t start = ClockNow(), lastLine = start;
    long elapsedAtLastLine = 0;
    int32_t shown = -1;
    if (maxIterations < 1) maxIterations = 1;
    while (step <= maxIterations && !IsKeyDown(1)) {
        // x momentum.
        for (int32_t i = 1; i <= ny - 1; i++)
            for (int32_t j = 1; j <= nx - 2; j++) {
                if (InObstacle(i, j)) continue;
                double convection = 0.5 * (u(i, j + 1) * u(i, j + 1) - u(i, j - 1) * u(i, j - 1)) / D +
                                    0.25 * ((u(i, j) + u(i + 1, j)) * (v(i, j + 1) + v(i, j)) -
                                            (u(i, j) + u(i - 1, j)) * (v(i - 1, j) + v(i - 1, j + 1))) / D;
                double diffusion = (u(i, j + 1) - 2 * u(i, j) + u(i, j - 1)) / (D * D) +
                                   (u(i + 1, j) - 2 * u(i, j) + u(i - 1, j)) / (D * D);
                un(i, j) = u(i, j) - dt * convection - (dt / D) * (p(i, j + 1) - p(i, j)) + dt * nu * diffusion;
            }
        for (int32_t i = 1; i <= ny - 1; i++) {
            un(i, 0) = 1.0;
            un(i, nx - 1) = 1.0;
        }
        // The walls move with the stream: their velocity, halfway between rows, is 1.
        for (int32_t j = 0; j < nx; j++) {
            un(0, j) = 2 - un(1, j);
            un(ny, j) = 2 - un(ny - 1, j);
        }
        // y momentum.
        for (int32_t i = 1; i <= ny - 2; i++)
            for (int32_t j = 1; j <= nx - 1; j++) {
                if (InObstacle(i, j)) continue;
                double convection = 0.25 * ((u(i + 1, j) + u(i, j)) * (v(i, j) + v(i, j + 1)) -
                                            (u(i + 1, j - 1) + u(i, j - 1)) * (v(i, j) + v(i, j - 1))) / D +
                                    0.5 * (v(i + 1, j) * v(i + 1, j) - v(i - 1, j) * v(i - 1, j)) / D;
                double diffusion = (v(i, j + 1) - 2 * v(i, j) + v(i, j - 1)) / (D * D) +
                                   (v(i + 1, j) - 2 * v(i, j) + v(i - 1, j)) / (D * D);
                vn(i, j) = v(i, j) - dt * convection - (dt / D) * (p(i + 1, j) - p(i, j)) + dt * nu * diffusion;
            }
        for (int32_t i = 1; i <= ny - 2; i++) {
            vn(i, 0) = 0.0;
            vn(i, nx) = 0.0;
        }
        for (int32_t j = 0; j <= nx; j++) {
            vn(0, j) = 0.0;
            vn(ny - 1, j) = 0.0;
        }
        // Pressure from the divergence of the new velocities.
        error = 0.0;
        for (int32_t i = 1; i <= ny - 1; i++)
            for (int32_t j = 1; j <= nx - 1; j++) {
                if (InObstacle(i, j)) {
                    pn(i, j) = 1.0;
                    continue;
                }
                double divergence = (un(i, j) - un(i, j - 1)) / D + (vn(i, j) - vn(i - 1, j)) / D;
                pn(i, j) = p(i, j) - delta * divergence;
                error += std::fabs(divergence);
            }
        for (int32_t j = 1; j <= nx - 1; j++) {
            pn(0, j) = pn(1, j);
            pn(ny, j) = pn(ny - 1, j);
        }
        for (int32_t i = 0; i <= ny; i++) {
            pn(i, 0) = pn(i, 1);
            pn(i, nx) = pn(i, nx - 1);
        }
        if (step % 1000 == 1) {
            time_t now = ClockNow();
            std::printf("Error is %5.8lf for the step %d, enlapsed %lds\n", error, step, static_cast<long>(now - lastLine));
            lastLine = now;
            elapsedAtLastLine = static_cast<long>(now - start);
        }
        std::swap(u.values, un.values);
        std::swap(v.values, vn.values);
        std::swap(p.values, pn.values);
        if (firstError < 0) firstError = error;
        int32_t percent = ProgressOf(step, maxIterations, firstError, error);
        if (percent != shown) {
            ShowProgress(percent);
            shown = percent;
        }
        step++;
        if (error <= FLOW_THRESHOLD) break;
    }
    ShowProgress(0);

    Field uc(ny, nx, 0.0), vc(ny, nx, 0.0), pc(ny, nx, 0.0);
    double uMin = DBL_MAX, uMax = -DBL_MAX, vMin = DBL_MAX, vMax = -DBL_MAX, pMin = DBL_MAX, pMax = -DBL_MAX;
    for (int32_t i = 0; i < ny; i++)
        for (int32_t j = 0; j < nx; j++) {
            uc(i, j) = (u(i, j) + u(i + 1, j)) / 2;
            vc(i, j) = (v(i, j) + v(i, j + 1)) / 2;
            pc(i, j) = (p(i, j) + p(i, j + 1) + p(i + 1, j) + p(i + 1, j + 1)) / 4;
            uMin = std::fmin(uMin, uc(i, j));
            uMax = std::fmax(uMax, uc(i, j));
            vMin = std::fmin(vMin, vc(i, j));
            vMax = std::fmax(vMax, vc(i, j));
            pMin = std::fmin(pMin, pc(i, j));
            pMax = std::fmax(pMax, pc(i, j));
        }

    if (folder) {
        FILE* f = std::fopen(PathIn(folder, "UVP.plt").c_str(), "w+t");
        if (f) {
            std::fprintf(f, "VARIABLES=\"X\",\"Y\",\"U\",\"V\",\"P\",\"A\"\n");
            std::fprintf(f, "ZONE  F=POINT\n");
            std::fprintf(f, "I=%d, J=%d\n", nx, ny);
            for (int32_t i = 0; i < ny; i++) {
                for (int32_t j = 0; j < nx; j++)
                    std::fprintf(f, "%5.8lf\t%5.8lf\t%5.8lf\t%5.8lf\t%5.8lf\n", j * D, i * D, uc(i, j), vc(i, j), pc(i, j));
                std::fprintf(f, "\n");
            }
            std::fclose(f);
        } else {
            std::printf("\nERROR when opening file");
        }
    }
    std::printf("Umin: %.2lf, Umax: %.2lf, Vmin: %.2lf, Vmax: %.2lf, Pmin: %.2lf, Pmax: %.2lf, Enlapsed: %lds\n", uMin,
                uMax, vMin, vMax, pMin, pMax, elapsedAtLastLine);
    if (folder) {
        FILE* f = std::fopen(PathIn(folder, "Central_U.plt").c_str(), "w+t");
        if (f) {
            std::fprintf(f, "VARIABLES=\"U\",\"Y\"\n");
            std::fprintf(f, "ZONE F=POINT\n");
            std::fprintf(f, "I=%d\n", ny);
            // A grid of fewer than three columns has no column right of the middle one.
            int32_t m = nx / 2, m1 = m + 1 < nx ? m + 1 : nx - 1;
            for (int32_t i = 0; i < ny; i++) std::fprintf(f, "%5.8lf\t%5.8lf\n", (uc(i, m) + uc(i, m1)) / 2, i * D);
            std::fclose(f);
        }
    }
    std::printf("Pressure min: %lf, max %lf\n", pMin, pMax);

    const double red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
    for (int32_t i = 0; i < h; i++)
        for (int32_t j = 0; j < w; j++) {
            // A uniform field has no range to spread over the colours: it is shown halfway.
            double t = pMax > pMin ? LinearMap(pc(i, j), pMin, pMax, 0, 1) : 0.5;
            double colour[3];
            ColourMix(red, blue, t, colour);
            uint8_t* out = picture + 3 * (static_cast<size_t>(i) * w + j);
            for (int c = 0; c < 3; c++) {
                double x = colour[c] * 255;
                out[c] = x > 0 ? (x < 255 ? static_cast<uint8_t>(x) : 255) : 0;
            }
        }
    return picture;
}
