/*
 * Builds column-major 4x4 matrices in plain arithmetic and tests a box against the clip volume of
 * such a matrix. The two builders write the identity first, so an early return on degenerate input
 * still leaves a usable matrix. Their results are meant to be chained by MultiplyMatrices, and the
 * product is what ClipVolumeMayHoldBox takes.
 */
#include "tree_window/3d_display_system/ProjectionMatrices.h"

#include "oxacommon/OxaBox.h"

#include <algorithm>
#include <cmath>

namespace
{
void SetIdentityMatrix(double adOut[16])
{
    std::fill(adOut, adOut + 16, 0.0);
    adOut[0] = adOut[5] = adOut[10] = adOut[15] = 1.0;
}
} // namespace

void PerspectiveMatrix(double dFieldOfView, double dAspect, double dNear, double dFar, double adOut[16])
{
    SetIdentityMatrix(adOut);
    const double dRadians = dFieldOfView / 2.0 * M_PI / 180.0;
    const double dDepth = dFar - dNear;
    const double dSine = std::sin(dRadians);
    if (dDepth == 0.0 || dSine == 0.0 || dAspect == 0.0)
        return;
    // With 90 degrees the half angle is 45 and the cotangent 1, so an aspect of 2 scales x by 0.5
    // and y by 1.
    const double dCotangent = std::cos(dRadians) / dSine;
    adOut[0] = dCotangent / dAspect;
    adOut[5] = dCotangent;
    adOut[10] = -(dFar + dNear) / dDepth;
    adOut[11] = -1.0;
    adOut[14] = -2.0 * dNear * dFar / dDepth;
    adOut[15] = 0.0;
}

void PickMatrix(double dX, double dY, double dWidth, double dHeight, const int anViewport[4], double adOut[16])
{
    SetIdentityMatrix(adOut);
    if (dWidth <= 0.0 || dHeight <= 0.0)
        return;
    // Translate the region's centre to the origin, then scale the region to the whole viewport.
    adOut[0] = anViewport[2] / dWidth;
    adOut[5] = anViewport[3] / dHeight;
    // For a viewport 800 wide at 0, dX 100 and dWidth 10 give scale 80 and shift 60; pixel 100 is
    // -0.75 in clip space, and 80 * -0.75 + 60 = 0.
    adOut[12] = (anViewport[2] - 2.0 * (dX - anViewport[0])) / dWidth;
    adOut[13] = (anViewport[3] - 2.0 * (dY - anViewport[1])) / dHeight;
}

void MultiplyMatrices(const double adA[16], const double adB[16], double adOut[16])
{
    // The product is collected apart, so adOut may be the same array as adA or adB.
    double adC[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            adC[r + 4 * c] = adA[r] * adB[4 * c] + adA[r + 4] * adB[1 + 4 * c] + adA[r + 8] * adB[2 + 4 * c] +
                             adA[r + 12] * adB[3 + 4 * c];
    std::copy(adC, adC + 16, adOut);
}

bool ClipVolumeMayHoldBox(const double adClip[16], const OxaBox& box)
{
    if (!box.IsValid())
        return false;
    // Bit 2k set: the corner lies beyond -w on clip axis k; bit 2k+1: beyond +w.
    unsigned uiOutsideAll = 0x3f;
    for (int nCorner = 0; nCorner < 8 && uiOutsideAll != 0; ++nCorner)
    {
        const OxaVec3 vecCorner = box.GetCorner(nCorner);
        double adPoint[4];
        for (int r = 0; r < 4; ++r)
            adPoint[r] =
                adClip[r] * vecCorner.x + adClip[r + 4] * vecCorner.y + adClip[r + 8] * vecCorner.z + adClip[r + 12];
        unsigned uiOutside = 0;
        for (int nAxis = 0; nAxis < 3; ++nAxis)
        {
            if (adPoint[nAxis] < -adPoint[3])
                uiOutside |= 1u << (2 * nAxis);
            if (adPoint[nAxis] > adPoint[3])
                uiOutside |= 2u << (2 * nAxis);
        }
        // Only planes that every corner so far lies beyond survive, so the loop can stop once no
        // bit is left.
        uiOutsideAll &= uiOutside;
    }
    return uiOutsideAll == 0;
}
