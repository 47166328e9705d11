#pragma once
// Three-dimensional simplex noise: the base of the renderer's procedural solid textures.

// Ken Perlin's simplex noise at (x, y, z), roughly within -1..1; 0 for coordinates that are
// not finite or too large for the lattice.
double SimplexNoise(double x, double y, double z);
