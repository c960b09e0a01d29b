#pragma once
// Constant tables of the two- and three-dimensional noise (FastNoiseLite's, MIT-licensed; the notice is in
// NoiseTables.cpp).

// 128 unit gradients as x0, y0, x1, y1, ...: 120 at 15 degree steps plus 8 diagonal-ish ones, so that a hash
// masked with 254 picks one.
extern const float g_afNoiseGradients2D[256];
// 256 unit random vectors as x0, y0, ...: the feature-point jitter of cellular noise (hash masked with 510).
extern const float g_afNoiseRandomVectors2D[512];
// 64 gradients as x, y, z, 0 each: the 12 cube-edge directions five times and four of them again, so that a
// hash masked with 252 picks one.
extern const float g_afNoiseGradients3D[256];
// 256 unit random vectors as x, y, z, 0 each: the feature-point jitter of 3-D cellular noise (hash masked with
// 1020).
extern const float g_afNoiseRandomVectors3D[1024];
