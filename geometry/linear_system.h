#pragma once
// A small dense system A x = b solved by Gaussian elimination (the beam analysis' three-moment equations).
#include <cstdint>

struct LinearSystem {
    uint32_t n;
    double** a;  // n rows of n coefficients, each its own block
    double* x;   // solution
    double* b;   // right-hand side, overwritten by the solver
};

LinearSystem* LinearSystemCreate();
// Sets up n unknowns: a = identity, x = b = 0. The two extra arguments are unused.
// Returns 0 when memory runs out (the system is then left empty), else 1.
int32_t LinearSystemInit(LinearSystem* system, uint32_t n, void* unused1 = nullptr, void* unused2 = nullptr);
void LinearSystemPivot(LinearSystem* system);
// 0 after a solve (with partial pivoting, so a and b are reordered); 1 when the system is
// singular: a zero pivot stops the elimination and x keeps its values.
int32_t LinearSystemSolve(LinearSystem* system);
void LinearSystemDestroy(LinearSystem** system);
