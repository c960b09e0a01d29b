#pragma once
// Streak maps: spreading the colours at the edge of a picture's opaque part into its transparent part.
// Opacity picture: a 32-bit (or 24-bit) FreeImage bitmap whose green byte is the opacity; a pixel is opaque
// above 64. Streak map: three int32 per pixel, row-major: the nearest opaque pixel's x, y and the squared
// distance to it, 2147483647 where no opaque pixel was found (the pixel then points at itself).
#include <cstdint>
#include <vector>

struct FIBITMAP;

constexpr int32_t StreakUnreached = 2147483647;

// Fills the map (resized to width x height x 3) by 16 propagation passes; empty for an unusable picture.
void MakeStreakMap(FIBITMAP* pOpacity, std::vector<int32_t>& vecMap);

// Divides the colour of partly opaque pixels by their opacity, then copies every pixel from its nearest
// opaque pixel. Target: an 8-bit bitmap of 24 or 32 bits per pixel, or a 16-bit RGB or RGBA bitmap of half
// floats, of the opacity picture's size; anything else is left alone.
void ApplyStreakMap(FIBITMAP* pTarget, FIBITMAP* pOpacity, const std::vector<int32_t>& vecMap);
