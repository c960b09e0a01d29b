/*
 * Converts between the mesh settings and the rows of the pane's combo boxes, and derives a scale
 * and a starting cut-out from a mesh's texture coordinates. The row functions work in pairs with
 * the item tables: the wind and ripple setters turn a row into a unit axis, and their counterparts
 * find the row of a stored axis, so table order and arithmetic must change together.
 * InitCutoutFromMesh runs ComputeCutoutPivot on the levels and gives them all the averaged pivot
 * and angle. Nothing here records undo or refreshes the display; the callers do that.
 */
#include "asset_panes/AssetMeshSettings.h"

#include <cmath>

// The second number is the stored orientation. MeshOrientRow computes the row from it without a
// search, so reordering the rows breaks that formula.
const SMeshOrientRow c_asMeshOrientRows[c_nMeshOrientRows] = {
    {"Z-Up RH", 6}, {"Y-Up RH", 7}, {"Z-Up LH", 8}, {"Y-Up LH", 9}, {"XYZ", 0},
    {"XZY", 1},     {"YXZ", 2},     {"YZX", 3},     {"ZXY", 4},     {"ZYX", 5},
};

const char* const c_aszMeshFlipItems[c_nMeshFlipRows] = {"X Y Z",   "-X Y Z",  "X -Y Z",  "X Y -Z",
                                                         "-X -Y Z", "-X Y -Z", "X -Y -Z", "-X -Y -Z"};
const char* const c_aszMeshWindItems[6] = {"+X", "+Y", "+Z", "-X", "-Y", "-Z"};
const char* const c_aszMeshRippleItems[4] = {"Normal", "X", "Y", "Z"};

// Inverse of the table: values 6-9 fill rows 0-3 and values 0-5 follow in rows 4-9. Value 7 gives
// row 1, value 2 gives row 6.
int MeshOrientRow(int nOrient)
{
    return nOrient < 6 ? nOrient + 4 : nOrient - 6;
}

// The remainder picks the axis and the half of the table the sign: row 4 gives axis 1 and -1, so
// (0, -1, 0). A row outside 0-5 gives the zero vector.
OxaVec3 MeshWindVector(int nRow)
{
    float afAxis[3] = {0.0f, 0.0f, 0.0f};
    if (nRow >= 0 && nRow < 6)
        afAxis[nRow % 3] = nRow < 3 ? 1.0f : -1.0f;
    return OxaVec3(afAxis[0], afAxis[1], afAxis[2]);
}

// Z is tested first, then X, and Y is what remains. (0, -1, 0) gives row 4; the zero vector gives
// row 1, "+Y".
int MeshWindRow(float x, float y, float z)
{
    if (z != 0.0f)
        return z < 0.0f ? 5 : 2;
    if (x == 0.0f)
        return y < 0.0f ? 4 : 1;
    return x < 0.0f ? 3 : 0;
}

// Row 0, "Normal", sets the flag and still stores the Z axis, so the direction is never zero. Row
// 2 stores (0, 1, 0).
void SetMeshRipple(SMeshInfo& sMesh, int nRow)
{
    float afAxis[3] = {0.0f, 0.0f, 0.0f};
    if (nRow <= 0)
        afAxis[2] = 1.0f;
    else
        afAxis[(nRow - 1) % 3] = 1.0f;
    sMesh.RippleDirectionIsNormal = nRow <= 0;
    sMesh.RippleDirX = afAxis[0];
    sMesh.RippleDirY = afAxis[1];
    sMesh.RippleDirZ = afAxis[2];
}

// The flag must be tested first, because a "Normal" mesh also carries the Z axis and would
// otherwise read as row 3.
int MeshRippleRow(const SMeshInfo& sMesh)
{
    if (sMesh.RippleDirectionIsNormal)
        return 0;
    if (sMesh.RippleDirY != 0.0f)
        return 2;
    if (sMesh.RippleDirX != 0.0f)
        return 1;
    return 3;
}

// The scale is the square root of the texture area covered by the first level that has indices.
// Two triangles filling a 0.5 by 0.5 square add 0.125 each, and the root of 0.25 is 0.5. With no
// indices in any level, fScale is left untouched.
bool ComputeMeshScale(const SMeshInfo& sMesh, float& fScale)
{
    for (const SMeshLod& lod : sMesh.Lods)
    {
        if (lod.Indices.empty())
            continue;
        const size_t nVertices = lod.Vertices.size();
        double dArea = 0.0;
        // Adding 2 to i, rather than subtracting from the unsigned size, avoids a wrap-around on
        // short lists and drops an incomplete last triple.
        for (size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
        {
            const size_t ia = static_cast<size_t>(lod.Indices[i]);
            const size_t ib = static_cast<size_t>(lod.Indices[i + 1]);
            const size_t ic = static_cast<size_t>(lod.Indices[i + 2]);
            if (ia >= nVertices || ib >= nVertices || ic >= nVertices)
                continue;
            const OxaVec2& a = lod.Vertices[ia].TexCoord;
            const OxaVec2& b = lod.Vertices[ib].TexCoord;
            const OxaVec2& c = lod.Vertices[ic].TexCoord;
            dArea += std::fabs(double(c.y - b.y) * double(a.x - b.x) - double(c.x - b.x) * double(a.y - b.y)) / 2.0;
        }
        fScale = static_cast<float>(std::sqrt(dArea));
        return true;
    }
    return false;
}

// Takes the plane of the first triangle, finds its point nearest the model origin and returns the
// texture coordinate there. On false the outputs are not written.
bool ComputeCutoutPivot(const SMeshLod& lod, OxaVec2& vecPivot, float& fAngle)
{
    const size_t nVertices = lod.Vertices.size();
    if (lod.Indices.size() < 3)
        return false;
    const size_t ia = static_cast<size_t>(lod.Indices[0]);
    const size_t ib = static_cast<size_t>(lod.Indices[1]);
    const size_t ic = static_cast<size_t>(lod.Indices[2]);
    if (ia >= nVertices || ib >= nVertices || ic >= nVertices)
        return false;
    const SMeshVertex& a = lod.Vertices[ia];
    const SMeshVertex& b = lod.Vertices[ib];
    const SMeshVertex& c = lod.Vertices[ic];
    // The origin's projection onto the plane, solved in the triangle's own edge frame: p = a + s (b - a) + t (c - a)
    // with (p - 0) orthogonal to both edges.
    const OxaVec3 e1 = b.Position - a.Position;
    const OxaVec3 e2 = c.Position - a.Position;
    const OxaVec3 w = OxaVec3(0.0f, 0.0f, 0.0f) - a.Position;
    const double d11 = Dot(e1, e1), d12 = Dot(e1, e2), d22 = Dot(e2, e2);
    const double dw1 = Dot(w, e1), dw2 = Dot(w, e2);
    const double dDet = d11 * d22 - d12 * d12;
    double s = 0.0;
    double t = 0.0;
    // Zero means a degenerate triangle; s and t then stay 0 and the pivot is the first corner's
    // coordinate. For corners (-1,0,0), (1,0,0), (0,0,2) the determinant is 16, s is 0.5 and t is
    // 0: halfway between the first two.
    if (dDet != 0.0)
    {
        s = (dw1 * d22 - dw2 * d12) / dDet;
        t = (dw2 * d11 - dw1 * d12) / dDet;
    }
    const double r = 1.0 - s - t;
    vecPivot = OxaVec2(static_cast<float>(r * a.TexCoord.x + s * b.TexCoord.x + t * c.TexCoord.x),
                       static_cast<float>(r * a.TexCoord.y + s * b.TexCoord.y + t * c.TexCoord.y));
    double nx = 0.0;
    double ny = 0.0;
    for (const SMeshVertex& sVertex : lod.Vertices)
    {
        nx += sVertex.TexCoord.x - vecPivot.x;
        ny += sVertex.TexCoord.y - vecPivot.y;
    }
    // The summed offsets point from the pivot towards the bulk of the vertices. Subtracting a
    // quarter turn makes +Y the zero angle: a sum of (0, 2) gives 0, and (1, 0) gives -pi/2.
    const double dDirection = nx == 0.0 && ny == 0.0 ? 0.0 : std::atan2(ny, nx);
    fAngle = static_cast<float>(dDirection - M_PI / 2.0);
    return true;
}

void InitCutoutFromMesh(CAssets::SMesh& sMesh)
{
    sMesh.InitDefaultCutouts();
    double dPivotX = 0.0;
    double dPivotY = 0.0;
    double dAngle = 0.0;
    int nCounted = 0;
    for (SMeshLod& lod : sMesh.Lods)
    {
        // At most the first 100 vertices become cut-out points, in vertex order.
        const size_t nPoints = std::min<size_t>(lod.Vertices.size(), 100);
        lod.Points.resize(nPoints);
        for (size_t i = 0; i < nPoints; ++i)
            lod.Points[i] = lod.Vertices[i].TexCoord;
        OxaVec2 vecPivot;
        float fAngle = 0.0f;
        if (ComputeCutoutPivot(lod, vecPivot, fAngle))
        {
            dPivotX += vecPivot.x;
            dPivotY += vecPivot.y;
            dAngle += fAngle;
            ++nCounted;
        }
    }
    // Without a usable triangle in any level there is nothing to average, and the return also
    // avoids dividing by zero.
    if (nCounted == 0)
        return;
    for (SMeshLod& lod : sMesh.Lods)
    {
        lod.PivotX = static_cast<float>(dPivotX / nCounted);
        lod.PivotY = static_cast<float>(dPivotY / nCounted);
        lod.Angle = static_cast<float>(dAngle / nCounted);
    }
}
