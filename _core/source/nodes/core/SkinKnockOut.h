#pragma once
// Knocking a skin out of the picture without changing its layout: the collision pass removes leaves and fronds
// this way, so buffers and export items keep their vertex and index counts.
class CSkin;

// Zeroes what every indexed vertex carries: position, normal, wind weight and direction, wind data and the
// packed normal; every triangle degenerates to a point at the origin. Indices outside the skin are skipped.
void KnockOutSkinTriangles(CSkin& skin);
