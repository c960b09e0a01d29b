#pragma once
// The round handle the cut-out editor and the UV area editor draw for points: a filled disc, optionally ringed by a
// thin dark outline. Both shapes are display lists of the shared GL context, built at the first draw and released
// by ReleaseCutoutMarkerLists while that context is current (the program's GL clean-up at close).

// Draws one marker at (fX, fY) of the current model-view space, of radius fRadius device-independent pixels
// (scaled by the display's pixel ratio), in the colour afColor (red, green, blue, alpha).
void DrawCutoutMarker(bool bOutline, float fX, float fY, float fRadius, const float afColor[4]);

// Deletes the two display lists; the next DrawCutoutMarker builds them again.
void ReleaseCutoutMarkerLists();
