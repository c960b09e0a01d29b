// Placing a branch mesh node on its parent, and the frames it offers its own children: points drawn on its
// surface by area (through the generator's masks) and its mesh's anchors. Anchors come from mesh files and anchor
// indices from model files: both are checked against the lists and the skin they index.
#include "nodes/BranchMeshNode/BranchMeshNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/MeshAnchorPlacements.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fMeshDegreesToRadians = 0.017453292f;

// X, Y, Z made orthonormal in that order; a zero vector stays zero.
OxaMatrix3 MeshOrthonormalFrame(const OxaVec3& x, const OxaVec3& y, const OxaVec3& z)
{
    OxaMatrix3 mat = OxaMatrix3::FromColumns(x, y, z);
    mat.Orthonormalize();
    return mat;
}

// The axes of the anchor frame (sX, sY, sZ in local coordinates) expressed in the frame.
OxaMatrix3 MeshAnchorFrameIn(const OxaMatrix3& matFrame, const SMeshLeafReference& sAnchor)
{
    return MeshOrthonormalFrame(TransformByMatrix3x3(sAnchor.AxisX, matFrame), TransformByMatrix3x3(sAnchor.AxisY, matFrame),
                            TransformByMatrix3x3(sAnchor.AxisZ, matFrame));
}

// A random-table index from a draw in [0, 1): the draw scaled to 2^31 in 64 bits (a draw of 1 reaches 2^31, a
// negative one a negative remainder), brought into 0 .. 9998.
uint32_t MeshDrawIndex(float fDraw)
{
    // For example, a draw of 0.5 becomes 1073741824, whose remainder by 9999 is 9208. The product
    // is formed in double because float could not hold the scaled value with its low digits.
    const int64_t n = static_cast<int64_t>(static_cast<double>(fDraw) * 2147483648.0) % 9999;
    return static_cast<uint32_t>(n < 0 ? n + 9999 : n);
}

// Negative input wraps upwards, so -0.25 gives 0.75. For a tiny negative value the subtraction can
// round to exactly 1, which is brought back to 0 to keep the result below 1.
float MeshMaskFraction(float x)
{
    const float f = x - std::floor(x);
    return f >= 1.0f ? 0.0f : f;
}

// The mask image's bilinear sample at (u, v), wrapping into [0, 1); 0 without an image.
float SampleBranchMeshMask(const CAssets::SMask& sMask, float u, float v)
{
    const int W = sMask.ImageWidth;
    const int H = sMask.ImageHeight;
    const float* pImage = sMask.ImageData.Get();
    if (pImage == nullptr || W <= 0 || H <= 0)
        return 0.0f;
    const float x = static_cast<float>(W) * MeshMaskFraction(u);
    const float y = static_cast<float>(H) * MeshMaskFraction(v);
    // A fraction that rounds up to W or H stays on the last column or row.
    const int x0 = std::min(static_cast<int>(x), W - 1);
    const int y0 = std::min(static_cast<int>(y), H - 1);
    // The neighbour of the last column is the first one, so the image tiles without a seam. With W
    // = 4 and u = 0.9, x is 3.6: columns 3 and 0 are blended with fx = 0.6.
    const int x1 = x0 + 1 >= W ? 0 : x0 + 1;
    const int y1 = y0 + 1 >= H ? 0 : y0 + 1;
    const float fx = std::clamp(x - static_cast<float>(x0), 0.0f, 1.0f);
    const float fy = std::clamp(y - static_cast<float>(y0), 0.0f, 1.0f);
    // The image is one float per pixel, stored row by row; the index is formed in size_t so that a
    // large image does not overflow int.
    const auto at = [pImage, W](int c, int r) { return pImage[static_cast<size_t>(r) * static_cast<size_t>(W) + static_cast<size_t>(c)]; };
    const float a = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float b = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return a + (b - a) * fy;
}

bool BranchMeshMaskPasses(const CAssets::SMask& sMask, const CBranchMeshNode& node, const OxaVec3& P, float u, float v,
                float fSlope, float r);
} // namespace

// Clears what the previous build left, then places the node in one of two ways: on the owning
// branch's base, or through PlaceOnParent followed by sink and rotation. When placing fails, the
// valid-position state stays clear, and FindAnchor, EvaluateSurfaceFrame and PlaceOnMesh refuse to
// work on the node.
bool CBranchMeshNode::ComputePlacement()
{
    // 1.
    for (CSkin& skin : m_sLod0.m_acSkins)
    {
        // Zero counts mark the skins as not built yet: FindAnchor and PlaceOnMesh give up on a
        // mesh skin without vertices, so children cannot attach to old geometry.
        skin.m_uiNumVertices = 0;
        skin.m_uiNumIndices = 0;
        skin.m_uiNumQuadIndices = 0;
    }
    m_vecRays.clear();
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    m_fMeshScale = 0.0f;
    m_nRemovedTriangles = 0;
    m_fDeformationStart = 0.0f;
    // Inverting promotes the flags to int, hence the cast back to the byte. With both bits cleared
    // the overlay draws no rings until a weld runs again.
    m_uiMeshFlags &= static_cast<uint8_t>(~(c_uiFlagWeldRan | c_uiFlagWeldFailed));
    m_cRayCast.End();
    // Reset before the lookup so that a node without a parent does not keep an earlier branch.
    m_pBranchNode = nullptr;
    // 2.
    if (CNode* pParent = GetParentNode())
        m_pBranchNode = pParent->GetOwningBranch();
    // 3. The mesh starts at the branch's base and follows the branch.
    if (m_pBranchNode != nullptr)
    {
        // The branch decides position and orientation here, so neither the sink nor the rotation
        // options are applied on this path.
        m_vecPos = m_pBranchNode->m_vecPos;
        m_matFrame = m_pBranchNode->m_matFrame;
        m_matMeshFrame = m_matFrame;
        SetState(c_uiStateValidPosition, true);
        return true;
    }
    // 4.
    if (!PlaceOnParent(nullptr))
        return false;
    // 5.
    const float v = GetScaledSink();
    // On an anchor the sink runs along the frame's Y axis, elsewhere along Z. A positive sink
    // moves the node against that axis.
    const OxaVec3 vecSinkAxis = m_matFrame.GetColumn(m_nAnchorIndex >= 0 ? 1 : 2);
    m_vecPos = m_vecPos - vecSinkAxis * v;
    SetState(c_uiStateValidPosition, true);
    // 6, 7. Only the mesh frame turns; the node frame keeps the placed orientation.
    m_matMeshFrame = TurnMeshFrame(m_matFrame, EffectiveFloat(eBranchMeshRecordOrientationRotateX),
                                   EffectiveFloat(eBranchMeshRecordOrientationRotateY),
                                   EffectiveFloat(eBranchMeshRecordOrientationRotateZ));
    return true;
}

// The angles are given in whole turns, so 0.25 is 90 degrees. The turns are applied in the order
// X, Y, Z, each about an axis already moved by the turns before it; changing the order changes the
// result when more than one is set.
OxaMatrix3 CBranchMeshNode::TurnMeshFrame(const OxaMatrix3& matFrame, float fTurnsX, float fTurnsY, float fTurnsZ)
{
    OxaVec3 X = matFrame.GetColumn(0);
    OxaVec3 Y = matFrame.GetColumn(1);
    OxaVec3 Z = matFrame.GetColumn(2);
    const float fX = fTurnsX * 360.0f;
    const float fY = fTurnsY * 360.0f;
    const float fZ = fTurnsZ * 360.0f;
    if (fX != 0.0f)
    {
        const float c = std::cos(fX * c_fMeshDegreesToRadians), s = std::sin(fX * c_fMeshDegreesToRadians);
        // The new Y is kept aside because the line for Z still needs the old one. A quarter turn
        // takes Y to the old Z, and Z to minus the old Y.
        const OxaVec3 Y2 = Y * c + Z * s;
        Z = Y * -s + Z * c;
        Y = Y2;
    }
    if (fY != 0.0f)
    {
        const float c = std::cos(fY * c_fMeshDegreesToRadians), s = std::sin(fY * c_fMeshDegreesToRadians);
        const OxaVec3 X2 = X * c - Z * s;
        Z = X * s + Z * c;
        X = X2;
    }
    if (fZ != 0.0f)
    {
        const float c = std::cos(fZ * c_fMeshDegreesToRadians), s = std::sin(fZ * c_fMeshDegreesToRadians);
        const OxaVec3 X2 = X * c + Y * s;
        Y = X * -s + Y * c;
        X = X2;
    }
    return OxaMatrix3::FromColumns(X, Y, Z);
}

// Looks up an anchor of the mesh and the three skin vertices of its triangle. The corners may be
// used only when the result is not null, as a failed check can leave them partly written. A node
// not yet placed or built gives null silently; a bad anchor index or triangle is also reported.
const SMeshLeafReference* CBranchMeshNode::FindAnchor(int nAnchorIndex, uint32_t (&auiCorners)[3]) const
{
    if (m_nMeshId == -3 || !TestState(c_uiStateValidPosition))
        return nullptr;
    const CSkin& skin = m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    if (skin.m_uiNumVertices == 0)
        return nullptr;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(m_nMeshId) : nullptr;
    if (pMesh == nullptr)
        return nullptr;
    // PlaceOnMesh and AnchorFrameOnBranch choose the level with the same call, so an anchor index
    // means the same list entry in all three places. Change them together.
    const int nLod = ChooseMeshLod(pMesh, MeshIndexAt(0.0f));
    const SMeshLod* pLevel = nLod >= 0 && static_cast<size_t>(nLod) < pMesh->Lods.size() ? &pMesh->Lods[static_cast<size_t>(nLod)] : nullptr;
    const bool bInList = pLevel != nullptr && nAnchorIndex >= 0 && static_cast<size_t>(nAnchorIndex) < pLevel->LeafReferences.size();
    const SMeshLeafReference* pAnchor = bInList ? &pLevel->LeafReferences[static_cast<size_t>(nAnchorIndex)] : nullptr;
    // Triangle is the position of the triangle's first entry in the index list, not a triangle
    // number. The value -1 makes a missing anchor fail the test below before pLevel is read.
    const int32_t t = pAnchor != nullptr ? pAnchor->Triangle : -1;
    // The triangle must fit both the asset's index list and the built skin's, because
    // AnchorFrameOnBranch later reads the asset with it unchecked. The 64-bit sum keeps t + 2 from
    // overflowing.
    bool bValid = t >= 0 && static_cast<uint64_t>(t) + 2 < pLevel->Indices.size() &&
                  static_cast<uint64_t>(t) + 2 < skin.m_uiNumIndices;
    for (uint32_t k = 0; bValid && k < 3; ++k)
    {
        // The skin's indices give the corners for the position; the asset's own index at the same
        // place is checked against its vertices as well.
        auiCorners[k] = skin.m_pIndices[static_cast<uint32_t>(t) + k];
        bValid = auiCorners[k] < skin.m_uiNumVertices &&
                 static_cast<size_t>(pLevel->Indices[static_cast<size_t>(t) + k]) < pLevel->Vertices.size();
    }
    if (!bValid)
    {
        ReportNodeMessage(c_nMessageAnchorOutOfBounds);
        return nullptr;
    }
    return pAnchor;
}

// The option's value scaled by its curve at x: a value of 2 where the curve reads 0.5 gives 1.
// Positions outside 0 to 1 read the nearer end of the curve.
float CBranchMeshNode::MeshIndexAt(float x) const
{
    // A node the artist gave its own curve reads that curve over the generator's.
    return EffectiveFloat(eBranchMeshRecordDynamicLODMeshIndex) *
           RecordCurveAt(eBranchMeshRecordDynamicLODMeshIndex, std::clamp(x, 0.0f, 1.0f), 1.0f);
}

// A non-negative anchor index attaches to that anchor, a negative one to a drawn point on the
// surface. For the surface, the start percent and angle serve as random draws and not as a place
// along or around the mesh. The distance, radius and weld point are left untouched on both paths.
bool CBranchMeshNode::EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame,
                                    OxaMatrix3& matAttachFrame, float& /*fDistance*/, float fStartPercent,
                                    float fAngle, float& /*fAttachRadius*/, SWeldPoint* /*pWeldPoint*/,
                                    uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode)
{
    if (nAnchorIndex >= 0)
        return EvaluateAnchorFrame(nAnchorIndex, vecPos, matFrame, matAttachFrame);
    return EvaluateSurfaceFrame(vecPos, matFrame, matAttachFrame, fStartPercent, fAngle,
                                static_cast<int32_t>(uiSiblingIndex), pGenerator, nMode != 0);
}

// Draws a point with triangles weighted by area. The randomness comes from a fixed table, so the
// same draws and seed on the same mesh give the same point. The triangle list indexes m_cCopySkin,
// not the drawn skin. A point refused by a mask still sets vecPos but returns false with both
// frames untouched.
bool CBranchMeshNode::EvaluateSurfaceFrame(OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame, float u1,
                                           float u2, int32_t nSeed, CGenerator* pGenerator, bool bAlign) const
{
    const CSkin& skin = m_cCopySkin;
    if (!TestState(c_uiStateValidPosition) || m_vecTriangles.empty())
        return false;
    // 1.
    std::vector<int> vecMasks;
    // The masks belong to the child's generator, passed in, while their data is looked up below
    // through this node's own model. Without a generator the point is not masked.
    if (pGenerator != nullptr)
        pGenerator->GetMaskIndices(vecMasks);
    // 2 to 4.
    const uint32_t i1 = MeshDrawIndex(u1) + 1;
    // This index lies in 0 to 9998 and the other two in 1 to 9999, so the three table reads below
    // reach at most entry 9999.
    const uint32_t i2 = MeshDrawIndex(u2);
    const int32_t nSeedRemainder = nSeed % 9999;
    // A large unsigned seed arrives here as a negative number. Its remainder is lifted into range
    // first: -1 becomes 9998, and then index 9999.
    const uint32_t i3 = static_cast<uint32_t>(nSeedRemainder < 0 ? nSeedRemainder + 9999 : nSeedRemainder) + 1;
    // Keeps the fraction of the sum, so table values 0.6, 0.7 and 0.4 give 0.7.
    const float q = std::fmod(RandomTable[i1] + RandomTable[i2 + 1] + RandomTable[i3], 1.0f);
    float fTotal = 0.0f;
    for (const STriangleWeight& s : m_vecTriangles)
        fTotal += s.m_fArea;
    // A position along the triangles laid end to end by area. With areas 1 and 3 and q = 0.5, t is
    // 2: the first sum, 1, does not exceed it, the second, 4, does, and the second triangle is
    // taken.
    const float t = fTotal * q;
    // The last triangle stands in when no running sum exceeds t, as when the areas are all zero or
    // rounding lifts t to the total.
    const STriangleWeight* pTriangle = &m_vecTriangles.back();
    float fSum = 0.0f;
    for (const STriangleWeight& s : m_vecTriangles)
    {
        fSum += s.m_fArea;
        if (t < fSum)
        {
            pTriangle = &s;
            break;
        }
    }
    const uint32_t uiFirst = static_cast<uint32_t>(pTriangle->m_nFirstIndex);
    // A negative first index turns into a huge unsigned value above and is rejected here too,
    // since the sum is formed in 64 bits.
    if (static_cast<uint64_t>(uiFirst) + 2 >= skin.m_uiNumIndices)
        return false;
    const SSkinVertex* apCorner[3];
    for (uint32_t k = 0; k < 3; ++k)
    {
        const uint32_t uiVertex = skin.m_pIndices[uiFirst + k];
        if (uiVertex >= skin.m_uiNumVertices)
            return false;
        apCorner[k] = &skin.m_pVertices[uiVertex];
    }
    // 5.
    float p = i2 == 9998 ? RandomTable[0] : RandomTable[i2 + 2];
    float r = RandomTable[i2 + 1];
    // Folds the half of the unit square outside the triangle back into it. For p = 0.8 and r = 0.5
    // the third weight would be -0.3; after folding, the weights are 0.5, 0.2 and 0.3.
    if (p + r > 1.0f)
    {
        p = 1.0f - p;
        r = 1.0f - r;
    }
    const float w[3] = {r, p, 1.0f - p - r};
    // A skin may store its positions relative to its anchor; the offset is added back before the
    // corners are mixed, so P and the mask tests do not see relative coordinates.
    const OxaVec3 vecOffset = (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0 ? skin.m_vecAnchor : OxaVec3();
    OxaVec3 v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = apCorner[k]->in_vPosition.GetXYZ() + vecOffset;
    // 6.
    const OxaVec3 P = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
    // Applies the same three weights to a vector or a scalar attribute, so that normal, texture
    // coordinates and position belong to the same point.
    const auto interpolate = [&](auto fnAttribute) {
        return fnAttribute(*apCorner[0]) * w[0] + fnAttribute(*apCorner[1]) * w[1] + fnAttribute(*apCorner[2]) * w[2];
    };
    const OxaVec3 N = interpolate([](const SSkinVertex& s) { return s.in_vNormal.GetXYZ(); });
    const OxaVec3 B = interpolate([](const SSkinVertex& s) { return s.in_vBinormal.GetXYZ(); });
    const OxaVec3 T = interpolate([](const SSkinVertex& s) { return s.in_vTangent; });
    const float u = interpolate([](const SSkinVertex& s) { return s.in_vTexCoords.x; });
    const float vv = interpolate([](const SSkinVertex& s) { return s.in_vTexCoords.y; });
    // 7, 8.
    const OxaVec3 nf = Cross(v[1] - v[0], v[2] - v[0]).Normalized();
    const OxaVec3 Zm = m_matMeshFrame.GetColumn(2);
    // For unit vectors this is 0 where the surface faces along the mesh's Z axis, 0.5 where it is
    // square to it and 1 where it faces the other way.
    const float fSlope = (1.0f - Dot(N, Zm)) * 0.5f;
    // 9.
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    uint32_t k = i2 + 1;
    for (int nMask : vecMasks)
    {
        // A mask that cannot be found is passed over and uses up no table value, so it does not
        // shift the draws of the masks after it.
        const CAssets::SMask* pMask = pModel != nullptr ? pModel->GetAssets().FindMask(nMask) : nullptr;
        if (pMask == nullptr)
            continue;
        // Advances before reading, so the first mask found reads entry i2 + 2 and the next ones
        // the entries after it, wrapping at the table's end.
        k = k + 1 >= RandomTableSize ? 0 : k + 1;
        if (!BranchMeshMaskPasses(*pMask, *this, P, u, vv, fSlope, RandomTable[k]))
        {
            // The first mask that refuses ends the test; the point has to pass every mask found.
            vecPos = P;
            return false;
        }
    }
    // 10. An opposite normal turns the frame half way round its own X axis.
    OxaMatrix3 matSurface = m_matMeshFrame;
    // Rounding can push the product of two unit vectors slightly past 1, for which acos returns
    // NaN.
    const float fCos = std::clamp(Dot(nf, Zm.Normalized()), -1.0f, 1.0f);
    const float fDegrees = std::acos(fCos) / c_fMeshDegreesToRadians;
    // Below this angle the mesh frame already fits, and the cross product would be too short to
    // give a reliable axis.
    if (fDegrees > 0.001f)
    {
        OxaVec3 vecAxis = Cross(nf, Zm);
        if (vecAxis.Length() < 1e-6f)
            vecAxis = m_matMeshFrame.GetColumn(0);
        vecAxis = vecAxis.Normalized();
        // The turn takes Z onto nf: about the axis nf x Z by minus the angle, as the axis points the other way.
        const OxaMatrix3 matTurn = AxisRotation(vecAxis, -fDegrees);
        matSurface = OxaMatrix3::FromColumns(TransformByMatrix3x3(matSurface.GetColumn(0), matTurn),
                                             TransformByMatrix3x3(matSurface.GetColumn(1), matTurn),
                                             TransformByMatrix3x3(matSurface.GetColumn(2), matTurn));
    }
    // Removes the rounding left by the turn, so that the alignment below starts from square unit
    // axes.
    matSurface.Orthonormalize();
    // 11.
    OxaVec3 vecAlign;
    // Alignment needs the caller's consent, a generator and a direction; if one is missing, the
    // surface frame stands as it is. The direction is derived with m_matFrame, which does not
    // contain the node's own rotation options.
    if (bAlign && pGenerator != nullptr &&
        GetMeshAlignmentDirection(pGenerator->m_pMeshAlignment, vecAlign, N, B, T, m_matFrame))
        AlignFrameAroundAxis(vecAlign, matSurface.GetColumn(2), matSurface.GetColumn(1), matSurface);
    vecPos = P;
    matFrame = matSurface;
    matAttachFrame = matSurface;
    return true;
}

namespace
{
// Whether the point P (texture coordinates u, v, slope value fSlope) passes the mask with the table value r; the
// base plane, the mesh frame's Z axis and the height range come from the node.
bool BranchMeshMaskPasses(const CAssets::SMask& sMask, const CBranchMeshNode& node, const OxaVec3& P, float u, float v,
                float fSlope, float r)
{
    const OxaVec3& vecBaseNormal = node.m_vecBaseNormal;
    const float* afHeightRange = node.m_afHeightRange;
    const float f = sMask.Fuzziness;
    // Stays false for a type not handled below, so such a mask refuses the point unless Exclusive
    // inverts it. An image mask passes above a threshold jittered around 0.5: with fuzziness 0.2
    // and r = 0.75 the sample must exceed 0.6.
    bool bPass = false;
    if (sMask.Type == 2)
        bPass = SampleBranchMeshMask(sMask, u, v) > 0.5f + f * (2.0f * r - 1.0f);
    else if (sMask.Type == 1)
    {
        // With a fuzziness of zero or more the jitter can only widen the rectangle: fuzziness 0.2
        // and r = 0.5 move a lower bound of 0.3 to 0.2. The coordinates are compared as they are,
        // without the wrapping the image mask uses.
        const float e = r * f;
        bPass = !(sMask.MinU - e > u || sMask.MinV - e > v || u > sMask.MaxU + e) && v <= sMask.MaxV + e;
    }
    else if (sMask.Type == 0)
    {
        // The signed distance of the point from the base plane, given a unit base normal.
        const float e = Dot(vecBaseNormal, P) + node.m_fBaseDistance;
        const OxaVec3 vecHeight = vecBaseNormal * e;
        float h = vecHeight.Length();
        // The sign follows the mesh's Z axis and not the base normal, so a normal pointing the
        // other way does not swap above and below.
        if (Dot(vecHeight, node.m_matMeshFrame.GetColumn(2)) < 0.0f)
            h = -h;
        float lo = sMask.AbsMinElevation, hi = sMask.AbsMaxElevation;
        float fSpan = hi - lo;
        if (sMask.UseRelative)
        {
            // Relative bounds are fractions of the node's height range: for a range of 2 to 6, a
            // fraction of 0.25 means height 3.
            const float fLow = afHeightRange[0], fHigh = afHeightRange[1];
            const float a = fLow + (fHigh - fLow) * sMask.MinElevation;
            const float b = fLow + (fHigh - fLow) * sMask.MaxElevation;
            // Sorted because the fractions, or the range itself, may run downwards; otherwise no
            // height could lie between them.
            lo = std::min(a, b);
            hi = std::max(a, b);
            // In relative mode the jitter is scaled by the full height range, in absolute mode by
            // the mask's own window.
            fSpan = fHigh - fLow;
        }
        // One draw jitters both tests. Fuzziness 0.1 and r = 0.75 give 0.05: with a span of 4 the
        // height moves by 0.2, and a slope window of 0.2 to 0.5 widens to 0.15 to 0.55.
        const float phi = f * (2.0f * r - 1.0f);
        const float x = h + fSpan * phi;
        bPass = lo <= x && x <= hi && std::max(sMask.MinSlope - std::fabs(phi), 0.0f) <= fSlope &&
                fSlope <= std::min(sMask.MaxSlope + std::fabs(phi), 1.0f);
    }
    // Exclusive inverts the outcome, so the mask then keeps the points outside its region.
    return bPass != sMask.Exclusive;
}
} // namespace

// Takes the position from the built skin, so the anchor follows the mesh as it was shaped, and the
// orientation from the mesh frame or, on a branch, from the spine beside the anchor. The outputs
// are untouched when the anchor is not valid.
bool CBranchMeshNode::EvaluateAnchorFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame,
                                          OxaMatrix3& matAttachFrame) const
{
    uint32_t auiCorners[3];
    const SMeshLeafReference* pAnchor = FindAnchor(nAnchorIndex, auiCorners);
    if (pAnchor == nullptr)
        return false;
    const CSkin& skin = m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    // Position holds the weights of the triangle's three corners, not coordinates: (0, 1, 0) is
    // the second corner itself.
    const OxaVec3& w = pAnchor->Position;
    const OxaVec3 P = skin.m_pVertices[auiCorners[0]].in_vPosition.GetXYZ() * w.x +
                      skin.m_pVertices[auiCorners[1]].in_vPosition.GetXYZ() * w.y +
                      skin.m_pVertices[auiCorners[2]].in_vPosition.GetXYZ() * w.z;
    OxaMatrix3 matAnchor = MeshAnchorFrameIn(m_matMeshFrame, *pAnchor);
    if (m_pBranchNode != nullptr)
        matAnchor = AnchorFrameOnBranch(*pAnchor, matAnchor);
    vecPos = P;
    matFrame = matAnchor;
    matAttachFrame = matAnchor;
    return true;
}

// Finds where the anchor lies along the branch's spine and builds its frame from the spine there.
// The anchor must come from FindAnchor, as its triangle is not checked again. Without a usable
// branch, spine or mesh level, or before the spine's start, the rigid frame is returned.
OxaMatrix3 CBranchMeshNode::AnchorFrameOnBranch(const SMeshLeafReference& sAnchor, const OxaMatrix3& matRigid) const
{
    // The owning branch may be null or another kind of node; in both cases the cast gives null and
    // the rigid frame is used.
    const auto* pBranch = dynamic_cast<const CBranchNode*>(m_pBranchNode);
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(m_nMeshId) : nullptr;
    const int nLod = pMesh != nullptr ? ChooseMeshLod(pMesh, MeshIndexAt(0.0f)) : c_nNoMeshLod;
    if (pBranch == nullptr || nLod < 0 || pBranch->m_vecSpine.empty())
        return matRigid;
    const SMeshLod& sLevel = pMesh->Lods[static_cast<size_t>(nLod)];
    const uint32_t uiFirst = static_cast<uint32_t>(sAnchor.Triangle);
    float y = 0.0f;
    // Walks x, y and z as an array, which relies on the three floats lying next to each other.
    const float* pw = &sAnchor.Position.x;
    for (uint32_t k = 0; k < 3; ++k)
        y += pw[k] * sLevel.Vertices[static_cast<size_t>(sLevel.Indices[uiFirst + k])].Position.y;
    const float fExtent = sLevel.Extents.m_vecMax.y - sLevel.Extents.m_vecMin.y;
    // The height is measured in the asset, before bending, and mapped to a spine distance. With
    // extents 0 to 2, a height of 1, a scale of 4 and a start of 1, s is 3. A mesh without length
    // puts its anchors at the start.
    const float s = fExtent != 0.0f ? (y - sLevel.Extents.m_vecMin.y) / fExtent * m_fMeshScale + m_fDeformationStart
                                    : m_fDeformationStart;
    if (s < 0.0f)
        return matRigid;
    const std::vector<SFrameVertex>& vecSpine = pBranch->m_vecSpine;
    const size_t nLast = vecSpine.size() - 1;
    // The last point's axes hold for a distance at or past the spine's end, and for a spine of a
    // single point, where the loop does not run.
    OxaVec3 A = vecSpine[nLast].m_vecAxisA;
    OxaVec3 B = vecSpine[nLast].m_vecAxisB;
    OxaVec3 C = vecSpine[nLast].m_vecAxisC;
    for (size_t j = 1; j <= nLast; ++j)
    {
        // Stops at the first point beyond s, which relies on the distances rising along the spine.
        if (vecSpine[j].m_fDistance <= s)
            continue;
        const SFrameVertex& p0 = vecSpine[j - 1];
        const SFrameVertex& p1 = vecSpine[j];
        A = p0.m_vecAxisA;
        B = p0.m_vecAxisB;
        C = p0.m_vecAxisC;
        // Axes are blended between two points except in the last segment, which uses those of its
        // first point unchanged.
        if (j < nLast)
        {
            const float fDen = p1.m_fDistance - p0.m_fDistance;
            // The share of the way between the two points: for distances 2 and 4, s = 2.5 gives
            // 0.25. Points at equal distance would divide by zero and use the first.
            const float a = fDen != 0.0f ? (s - p0.m_fDistance) / fDen : 0.0f;
            // Mixing unit axes one by one shortens and skews them, hence the orthonormal frame.
            const OxaMatrix3 mat = MeshOrthonormalFrame(A + (p1.m_vecAxisA - A) * a, B + (p1.m_vecAxisB - B) * a,
                                                    C + (p1.m_vecAxisC - C) * a);
            A = mat.GetColumn(0);
            B = mat.GetColumn(1);
            C = mat.GetColumn(2);
        }
        break;
    }
    // The spine point's mesh frame: the mesh's length axis Y along the spine's direction.
    const OxaMatrix3 matSpine = SpineMeshFrame(A, B, C);
    return MeshAnchorFrameIn(matSpine, sAnchor);
}

// Queues child placements on the mesh's anchors. pGenerator is the children's generator, while the
// mesh comes from this node's own. Nothing is queued before the node is placed and its mesh skin
// is built, since EvaluateAnchorFrame could not resolve the anchors then.
void CBranchMeshNode::PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset,
                                  int nAnchorChoice, float fFirst, float fLast)
{
    if (pGenerator == nullptr || m_nMeshId == -3 || !TestState(c_uiStateValidPosition) ||
        m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin].m_uiNumVertices == 0)
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(m_nMeshId) : nullptr;
    const int nLod = pMesh != nullptr ? ChooseMeshLod(pMesh, MeshIndexAt(0.0f)) : c_nNoMeshLod;
    if (nLod < 0)
        return;
    // The list is read in place from the mesh asset and its order is the anchor index, so an index
    // queued here leads FindAnchor to the same entry.
    const std::vector<SMeshLeafReference>& vecAnchors = pMesh->Lods[static_cast<size_t>(nLod)].LeafReferences;
    AppendMeshAnchorPlacements(queue, this, pGenerator, uiSeedOffset, nAnchorChoice, fFirst, fLast, vecAnchors.size(),
                               [&vecAnchors](size_t i) {
                                   return SMeshAnchorSlot{vecAnchors[i].Size, vecAnchors[i].MaterialSlot, 2};
                               }, 0.5f);
}

// Evaluates the frame again to turn a placement into a height from 0 to 1 within the bounding box.
// No generator is passed, so masks and alignment play no part. When no frame can be found, fValue
// comes back unchanged.
float CBranchMeshNode::GetPlacementHeight(int nAnchorIndex, float fValue)
{
    OxaVec3 P;
    OxaMatrix3 matFrame, matAttach;
    float fDistance = 0.0f, fRadius = 0.0f;
    if (!EvaluateFrame(nAnchorIndex, P, matFrame, matAttach, fDistance, fValue, m_fAngleStartPercent, fRadius, nullptr,
                       m_uiSeedId, nullptr, 0))
        return fValue;
    const OxaBox& box = GetBoundingBox();
    const float fHeight = box.m_vecMax.z - box.m_vecMin.z;
    // For a box from 1 to 5, a point at height 2 gives 0.25. A flat box gives 0, and a point
    // outside the box is clamped to the nearer end.
    return fHeight != 0.0f ? std::clamp((P.z - box.m_vecMin.z) / fHeight, 0.0f, 1.0f) : 0.0f;
}
